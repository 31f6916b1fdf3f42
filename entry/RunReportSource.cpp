#include "entry/RunReportSource.h"

#include "entry/ReportReader.h"
#include "runtime/core/Progress.h"

#include <QHash>

#include <algorithm>

namespace zemor::entry {

using runtime::Result;
using runtime::Status;

namespace {

// Passes the caller's cancelling on to the reader without letting it count the caller's steps.
class CancelOnly final : public runtime::Progress
{
public:
    explicit CancelOnly(runtime::Progress *outer) : m_outer(outer) {}
    void setTotal(qint64) override {}
    void step(qint64, const QString &) override {}
    bool cancelled() const override { return m_outer && m_outer->cancelled(); }

private:
    runtime::Progress *m_outer;
};

} // namespace

Result<QList<PeriodReport>> RunReportSource::reportsByPeriod(int year, const RunForm &form,
                                                             const RunTarget &target,
                                                             qint32 periodFrom, qint32 periodTo,
                                                             runtime::Progress *progress)
{
    QList<PeriodReport> out;
    for (qint64 period = periodFrom; period <= periodTo; ++period) {
        auto one = report(year, form, target, qint32(period), qint32(period), progress);
        if (!one)
            return std::unexpected(one.error());
        if (!one->rows.isEmpty())
            out.append({qint32(period), std::move(*one)});
    }
    return out;
}

Result<SummedReport> DataFileReportSource::report(int year, const RunForm &form,
                                                  const RunTarget &target, qint32 periodFrom,
                                                  qint32 periodTo, runtime::Progress *progress)
{
    if (target.kind == RunTarget::Kind::Institution && periodFrom == periodTo) {
        // One stored report: nothing to add up.
        if (progress && progress->cancelled())
            return runtime::fail(runtime::ErrorCode::Cancelled, form.name);
        auto rows = ReportReader(m_context).report(year, form.code, periodFrom, target.code);
        if (!rows)
            return std::unexpected(rows.error());
        SummedReport one;
        one.records = rows->size();
        one.rows = std::move(*rows);
        return one;
    }
    auto summed = sum(year, form, target, periodFrom, periodTo, false, progress);
    if (!summed)
        return std::unexpected(summed.error());
    return summed->empty() ? SummedReport() : std::move(summed->begin()->second);
}

Result<QList<PeriodReport>> DataFileReportSource::reportsByPeriod(int year, const RunForm &form,
                                                                  const RunTarget &target,
                                                                  qint32 periodFrom,
                                                                  qint32 periodTo,
                                                                  runtime::Progress *progress)
{
    auto summed = sum(year, form, target, periodFrom, periodTo, true, progress);
    if (!summed)
        return std::unexpected(summed.error());
    QList<PeriodReport> out;
    for (auto &[period, report] : *summed)
        out.append({period, std::move(report)});
    return out;
}

Result<std::map<qint32, SummedReport>>
DataFileReportSource::sum(int year, const RunForm &form, const RunTarget &target, qint32 periodFrom,
                          qint32 periodTo, bool byPeriod, runtime::Progress *progress)
{
    ReportRange range;
    range.year = year;
    range.form = form.code;
    range.periodFrom = periodFrom;
    range.periodTo = periodTo;
    if (target.kind == RunTarget::Kind::Institution)
        range.institutions = {target.code};

    // Rows by id; values of one scale (as the records hold them) are added as units.
    struct Sum
    {
        QHash<int, qsizetype> slotOf;
        SummedReport summed;
    };
    std::map<qint32, Sum> sums;
    CancelOnly cancel(progress);
    const Status read = ReportReader(m_context).reports(
        range,
        [&](const StoredReport &report) -> Status {
            if (target.kind == RunTarget::Kind::District && report.district != target.code)
                return {};
            Sum &into = sums[byPeriod ? report.period : 0];
            ReportRows &rows = into.summed.rows;
            for (const ReportRow &row : report.rows) {
                ++into.summed.records;
                const auto slot = into.slotOf.constFind(row.rowId);
                if (slot == into.slotOf.constEnd()) {
                    into.slotOf.insert(row.rowId, rows.size());
                    rows.append(row);
                    continue;
                }
                ReportRow &sum = rows[*slot];
                for (size_t n = 0; n < size_t(valueCount); ++n) {
                    runtime::Decimal &a = sum.values[n];
                    const runtime::Decimal &b = row.values[n];
                    if (b.isZero())
                        continue;
                    if (a.scale() == b.scale()) {
                        a = runtime::Decimal::fromUnits(a.units() + b.units(), a.scale());
                        continue;
                    }
                    auto added = a.add(b);
                    if (!added)
                        return std::unexpected(added.error());
                    a = *added;
                }
            }
            return {};
        },
        &cancel);
    if (!read)
        return std::unexpected(read.error());
    std::map<qint32, SummedReport> out;
    for (auto &[key, s] : sums) {
        std::sort(s.summed.rows.begin(), s.summed.rows.end(),
                  [](const ReportRow &a, const ReportRow &b) { return a.rowId < b.rowId; });
        out.emplace(key, std::move(s.summed));
    }
    return out;
}

} // namespace zemor::entry
