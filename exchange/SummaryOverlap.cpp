#include "exchange/SummaryOverlap.h"

#include "data/Codes.h"
#include "data/DataContext.h"
#include "data/Period.h"
#include "data/ReadInside.h"
#include "data/ReferenceNames.h"
#include "data/records/OtchetRecord.h"
#include "exchange/ExportReports.h"
#include "runtime/core/Prompter.h"
#include "runtime/store/Scan.h"

namespace zemor::exchange {

using data::CodeKind;
using data::FileId;
using data::OtchetRecord;
using runtime::Result;

namespace {

bool isInstitution(qint32 code)
{
    const CodeKind kind = data::classifyCode(code);
    return kind == CodeKind::Institution || kind == CodeKind::AttachedUnit;
}

// The report's district and whether it is the district's summary; nothing for any other code.
std::optional<std::pair<int, bool>> sideOf(qint32 institution, int recordDistrict)
{
    if (const auto district = data::districtOfTotalCode(institution))
        return std::pair(*district, true);
    if (isInstitution(institution))
        return std::pair(recordDistrict, false);
    return std::nullopt;
}

} // namespace

QString SummaryOverlap::periodText(data::PeriodKind kind, qint32 period, int year)
{
    if (kind == data::PeriodKind::Date)
        return data::periodNumberText(kind, period);
    if (data::isAnnual(kind) && period == 0)
        return QStringLiteral("%1г.").arg(year);
    QString name = data::isAnnual(kind)
                       ? QString() // a period number under the annual kind: the number
                       : ExportReports::periodName(kind, period, year);
    if (name.isEmpty())
        name = QString::number(period);
    return name + QStringLiteral(" %1г.").arg(year);
}

namespace {

// "3 Каменский", or the code alone for a district the reference does not name.
QString districtLabel(int district, const QString &name)
{
    return (QString::number(district) + u' ' + name.trimmed()).trimmed();
}

} // namespace

QString SummaryOverlap::summaryQuestion(int district, const QString &districtName, qint64 form,
                                        const QString &period)
{
    return QStringLiteral("Свод района %1 по форме %2 за %3: отчеты ЛПУ этого района за этот "
                          "период уже есть, и в сводах район будет учтен дважды.|Загрузить свод "
                          "района?")
        .arg(districtLabel(district, districtName))
        .arg(form)
        .arg(period);
}

QString SummaryOverlap::institutionQuestion(qint32 institution, int district,
                                            const QString &districtName, qint64 form,
                                            const QString &period)
{
    return QStringLiteral("Отчет ЛПУ %1 по форме %2 за %3: свод района %4 за этот период уже "
                          "есть, и в сводах район будет учтен дважды.|Загрузить отчет ЛПУ?")
        .arg(institution)
        .arg(form)
        .arg(period)
        .arg(districtLabel(district, districtName));
}

Result<bool> SummaryOverlap::stored(qint64 form, qint32 period, int district, bool summary)
{
    const auto key = std::tuple(form, period, district, summary);
    if (const auto seen = m_stored.find(key); seen != m_stored.end())
        return seen->second;
    m_context.names().setOtchetFileName(m_year, int(form));
    Result<bool> result =
        data::readInside(m_context, FileId::otchet, [&](data::OpenedFile &) -> Result<bool> {
            auto &file = m_context.file(FileId::otchet);
            OtchetRecord r(m_context.record(FileId::otchet));
            r.clear();
            r.setMes(period);
            bool found = false;
            if (!summary) {
                // The institution's district summary of the period.
                r.setCodUch(data::districtTotalCode(district).value_or(0));
                r.setUnicodStr(0);
                const runtime::Status s =
                    runtime::store::scan(file, OtchetRecord::KeyCodUch, 2, [&] {
                        found = true;
                        return false;
                    });
                if (!s)
                    return std::unexpected(s.error());
                return found;
            }
            // Any report of an institution of the district for the period.
            r.setCodUch(0);
            r.setUnicodStr(0);
            const runtime::Status s = runtime::store::scan(file, OtchetRecord::KeyCodUch, 1, [&] {
                found = int(r.codReg()) == district && isInstitution(r.codUch());
                return !found;
            });
            if (!s)
                return std::unexpected(s.error());
            return found;
        });
    if (result)
        m_stored.emplace(key, *result);
    return result;
}

Result<QString> SummaryOverlap::question(qint64 form, qint32 period, const QByteArray &first)
{
    if (first.size() != OtchetRecord::recordSize)
        return QString();
    QByteArray bytes = first;
    const OtchetRecord r(bytes);
    const qint32 institution = r.codUch();
    const auto side = sideOf(institution, int(r.codReg()));
    if (!side)
        return QString();
    const auto [district, summary] = *side;
    if (!m_queued.contains(std::tuple(form, period, district, !summary))) {
        const auto found = stored(form, period, district, summary);
        if (!found)
            return std::unexpected(found.error());
        if (!*found)
            return QString();
    }
    const auto names = data::ReferenceNames::read(m_context, data::ReferenceNames::Districts);
    if (!names)
        return std::unexpected(names.error());
    const QString districtName = names->district(district);
    const QString when = periodText(r.tip(), period, m_year);
    return summary ? summaryQuestion(district, districtName, form, when)
                   : institutionQuestion(institution, district, districtName, form, when);
}

bool SummaryOverlap::confirmed(const QString &question)
{
    return m_prompter.message(question, {}, QStringLiteral("&ДА|&НЕТ"),
                              runtime::MessageIcon::Question, 2) == 1;
}

void SummaryOverlap::queued(qint64 form, qint32 period, const QByteArray &first)
{
    if (first.size() != OtchetRecord::recordSize)
        return;
    QByteArray bytes = first;
    const OtchetRecord r(bytes);
    if (const auto side = sideOf(r.codUch(), int(r.codReg())))
        m_queued.insert(std::tuple(form, period, side->first, side->second));
}

} // namespace zemor::exchange
