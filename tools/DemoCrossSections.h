#pragma once

// The demo's summary reports of form 7 for the cross-section and the list of submitting
// institutions, added to the year under way (2026) after everything else is written: for each
// month sent so far the summary file of district 5 (pseudo-institution 21005) and of the city
// Сарвенск (21102, district 102), whose institutions send no reports of their own (so that no
// district counts twice), and the region's own report (20000, stored under district 250). The
// district 5 sends what district 1's institutions send, Сарвенск what Таргин's send
// (demoReports()); the region's report is the sum of every institution's report and of the two
// summaries. Like every sender of form 7 in that year, they have no annual form 12 yet; the
// complete year 2025 keeps its checks as they were.

#include "runtime/core/Error.h"
#include "tools/DemoReports.h"

#include <QList>
#include <QString>

namespace zemor::tools {

class DemoCrossSections
{
public:
    static constexpr int year = 2026;
    static constexpr int form = 7;
    static constexpr int districtTotal = 21005;
    static constexpr int cityTotal = 21102;
    static constexpr int regionTotal = 20000;
    static constexpr int regionDistrict = 250;

    // The summary reports of `year` (none for another year), by institution, then month.
    static QList<DemoReport> reports(int year);

    // Writes reports(year) into the year's form-7 data file under the working directory.
    [[nodiscard]] static runtime::Status write(const QString &root);
};

} // namespace zemor::tools
