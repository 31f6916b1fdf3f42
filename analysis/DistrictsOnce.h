#pragma once

// Each district counted once in a sum over stored reports. Beside the reports of institutions a
// data file may hold a district's summary (institution 21000 + district, as a district's summary
// file brings it) and the region's own reports (20000, 20001). A district's summary counts only
// for a form and period for which no report of an institution of its district is summed;
// otherwise it is left out, and the user is told so in one line. The region's own reports are
// never added on top of the places: a procedure with rows of places shows them in rows of their
// own; one that sums into a single figure counts one of them (20000 before 20001) only for a form
// and period for which nothing else is summed, and otherwise leaves them out and says so.
//
// A summary cannot be judged before the whole pass over its form and periods has been read, so
// the caller holds it back (hold(), holdRegion()) with what it would add, notes every
// institution report it sums (institutionSummed()), and after the pass lets the held reports
// that count in (release()).

#include "data/Codes.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace zemor::data {
class ReferenceNames;
}

namespace zemor::analysis {

// What a stored report stands for in a sum over places.
enum class Standing {
    Institution,     // an institution or an attached unit
    DistrictSummary, // a district's summary
    Region,          // the region's own reports
};

inline Standing standingOf(qint32 institution)
{
    switch (data::classifyCode(institution)) {
    case data::CodeKind::RegionTotal:
    case data::CodeKind::DistrictsTotal:
        return Standing::Region;
    case data::CodeKind::DistrictTotal:
        return Standing::DistrictSummary;
    default:
        return Standing::Institution;
    }
}

// Forms 999 and above hold reference figures by district (the populations), not reports: a
// district's record there is the district's own figure, not a summary of its institutions', and
// counts as stored.
inline constexpr qint64 firstReferenceForm = 999;

inline Standing standingOf(qint32 institution, qint64 form)
{
    const Standing standing = standingOf(institution);
    return standing == Standing::DistrictSummary && form >= firstReferenceForm
               ? Standing::Institution
               : standing;
}

// What a sum left out: the districts whose summaries did not count (each once, in the order
// met), and whether a report of the region's own did not.
struct LeftOut
{
    QList<int> districts;
    bool region = false;
};

// The line that names the districts whose summaries were left out (district names from
// `names`, the code where it has none).
QString summariesLeftOutText(const data::ReferenceNames &names, const QList<int> &districts);
// The line that says that the region's own report was left out.
QString regionLeftOutText();
// The lines of notes for `leftOut`: the districts' line, then the region's; none for nothing.
QStringList leftOutNotes(const data::ReferenceNames &names, const LeftOut &leftOut);

template <class Held> class DistrictsOnce
{
public:
    // A report of an institution of `district` for `form` and `period` is summed.
    void institutionSummed(qint64 form, qint32 period, int district)
    {
        m_summed.insert({form, period, district});
        m_periods.insert({form, period});
    }
    // A summary of `district` for `form` and `period`, with what it would add.
    void hold(qint64 form, qint32 period, int district, Held held)
    {
        m_held.append({form, period, district, std::move(held)});
    }
    // A report of the region's own (`code` 20000 or 20001), with what it would add.
    void holdRegion(qint64 form, qint32 period, qint32 code, Held held)
    {
        m_region.append({form, period, code, std::move(held)});
    }
    // Hands each held report that counts to `count` (a status-like result: false stops), the
    // districts' summaries first in the order held, then the region's; forgets them all and
    // adds what was left out to `leftOut`.
    template <class Count> auto release(LeftOut &leftOut, Count &&count)
    {
        using Result = decltype(count(std::declval<const Held &>()));
        QList<Entry> held;
        held.swap(m_held);
        for (const Entry &e : std::as_const(held)) {
            if (m_summed.contains({e.form, e.period, e.place})) {
                if (!leftOut.districts.contains(e.place))
                    leftOut.districts.append(e.place);
                continue;
            }
            m_periods.insert({e.form, e.period});
            if (Result r = count(e.held); !r)
                return r;
        }
        QList<Entry> region;
        region.swap(m_region);
        std::stable_sort(region.begin(), region.end(),
                         [](const Entry &a, const Entry &b) { return a.place < b.place; });
        for (const Entry &e : std::as_const(region)) {
            if (m_periods.contains({e.form, e.period})) {
                leftOut.region = true;
                continue;
            }
            m_periods.insert({e.form, e.period});
            if (Result r = count(e.held); !r)
                return r;
        }
        return Result{};
    }

private:
    struct Entry
    {
        qint64 form;
        qint32 period;
        int place; // the district of a summary, the code of a region's report
        Held held;
    };
    std::set<std::tuple<qint64, qint32, int>> m_summed;
    std::set<std::pair<qint64, qint32>> m_periods; // something counts for these
    QList<Entry> m_held;
    QList<Entry> m_region;
};

} // namespace zemor::analysis
