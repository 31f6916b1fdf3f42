#pragma once

// A district counted twice. Every summary of a district sums the stored records of its district
// code, so a district's summary report (institution 21000 + district, as a district's summary
// file brings it) and the reports of the district's institutions, of one form and period, stored
// side by side count the district twice. Before a load writes one of them where the other is
// stored, or queued by the same load, the user is asked, with the district and the period named;
// "НЕТ" leaves the report unwritten.
//
// A load keeps one object for its whole run: it notes each report it queues (queued()), so that
// the reports of one load are seen by the next ones before they are committed. The lookups read
// the form's data file of the year in one read transaction each, once per form, period, district
// and side in a run: what another program stores meanwhile is seen by the next run.

#include "data/Period.h"
#include "runtime/core/Error.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <set>
#include <tuple>

namespace zemor::data {
class DataContext;
}
namespace zemor::runtime {
class Prompter;
}

namespace zemor::exchange {

class SummaryOverlap
{
public:
    SummaryOverlap(data::DataContext &context, runtime::Prompter &prompter, int year)
        : m_context(context), m_prompter(prompter), m_year(year)
    {
    }

    // The question to ask before the report of `form` and `period` whose first record (a
    // 330-byte report record: institution, district, period kind) is `first` is written: the
    // district's summary where reports of its institutions are stored or queued, or an
    // institution's report where its district's summary is; empty when there is nothing of the
    // other kind, and for every other code (the region's totals among them).
    [[nodiscard]] runtime::Result<QString> question(qint64 form, qint32 period,
                                                    const QByteArray &first);
    // Asks `question` with "&ДА|&НЕТ" ("НЕТ" the default): whether to write the report.
    bool confirmed(const QString &question);
    // The report of `first` (as question() takes it) is queued for writing.
    void queued(qint64 form, qint32 period, const QByteArray &first);

    static QString summaryQuestion(int district, const QString &districtName, qint64 form,
                                   const QString &period);
    static QString institutionQuestion(qint32 institution, int district,
                                       const QString &districtName, qint64 form,
                                       const QString &period);
    // The result list's word for a report left unwritten after "НЕТ".
    static QString declinedText() { return QStringLiteral("район дважды, не загружен"); }
    // A period as the questions name it: "Март 2025г.", "1квартал 2025г.", "2025г.", a day as
    // its date.
    static QString periodText(data::PeriodKind kind, qint32 period, int year);

private:
    // Whether the file holds a record of `period` that is the other kind of report of `district`.
    runtime::Result<bool> stored(qint64 form, qint32 period, int district, bool summary);

    data::DataContext &m_context;
    runtime::Prompter &m_prompter;
    int m_year;
    // (form, period, district, whether the district's summary) of the reports queued.
    std::set<std::tuple<qint64, qint32, int, bool>> m_queued;
    // What stored() found for each (form, period, district, whether the district's summary).
    std::map<std::tuple<qint64, qint32, int, bool>, bool> m_stored;
};

} // namespace zemor::exchange
