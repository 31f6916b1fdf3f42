#include "analysis/DistrictsOnce.h"

#include "data/ReferenceNames.h"
#include "runtime/text/FixedString.h"

#include <QStringList>

namespace zemor::analysis {

QString summariesLeftOutText(const data::ReferenceNames &names, const QList<int> &districts)
{
    QStringList named;
    for (const int d : districts)
        named.append(runtime::text::clipped(names.district(d, QString::number(d))));
    return QStringLiteral("Своды районов не учтены, за те же периоды учтены отчеты их ЛПУ: ") +
           named.join(QStringLiteral(", "));
}

QString regionLeftOutText()
{
    return QStringLiteral("Отчет области не учтен: за тот же период учтены отчеты ЛПУ и своды "
                          "районов");
}

QStringList leftOutNotes(const data::ReferenceNames &names, const LeftOut &leftOut)
{
    QStringList notes;
    if (!leftOut.districts.isEmpty())
        notes.append(summariesLeftOutText(names, leftOut.districts));
    if (leftOut.region)
        notes.append(regionLeftOutText());
    return notes;
}

} // namespace zemor::analysis
