#include "entry/EntryChoices.h"

#include "data/Codes.h"
#include "data/Period.h"

namespace zemor::entry {

std::optional<qint32> EntryChoices::institutionOfDistrict(int district)
{
    if (district < 250)
        return std::nullopt;
    if (district == 250)
        return data::RegionTotalCode;
    if (district == 251)
        return data::DistrictsTotalCode;
    return 0;
}

QString EntryChoices::givenReportKindWord(data::PeriodKind periodKind)
{
    switch (periodKind) {
    case data::PeriodKind::Year:
    case data::PeriodKind::Month:
    case data::PeriodKind::Quarter:
    case data::PeriodKind::HalfYear:
        return data::kindWord(periodKind);
    case data::PeriodKind::Week:
    case data::PeriodKind::Date:
        break;
    }
    return QString();
}

QString EntryChoices::titleWithDistrict(int district, const QString &districtName,
                                        const QString &title)
{
    const QString clipped = districtName.trimmed();
    return district < 100 ? clipped + QStringLiteral(" р-н, ") + title
                          : clipped + QStringLiteral(", ") + title;
}

} // namespace zemor::entry
