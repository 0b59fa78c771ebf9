// Test cases: construction and the status changes that keep their timing consistent.
#include "report/case.h"

#include "report/clock.h"
#include "report/suite.h"

#include <algorithm>

namespace zol::reporter {

Case::Case(std::string name) : ReportObject(std::move(name))
{
    restartClock();
}

Case::~Case()
{
    children.clear();  // every child is deleted with its container, unlinking nothing
    annotations.clear();
}

void Case::setStatus(CaseStatus new_status)
{
    if (new_status == CaseStatus::in_progress && status == CaseStatus::unknown) {
        restartClock();
        duration = 0;
    }
    if (status == CaseStatus::ignored)
        duration = 0;
    else if (!duration_fixed)
        duration = static_cast<double>((currentUtcTime() - start_clock).total_microseconds()) / 1000.0;
    status = new_status;
}

void Case::setStatusFromText(std::string_view text)
{
    setStatus(statusFromText(text));
}

void Case::fixDuration(double milliseconds)
{
    // Negative zero and NaN read as 0 as well, so no "-0.000000" is ever written.
    duration = milliseconds > 0.0 ? milliseconds : 0.0;
    duration_fixed = true;
}

void Case::restartClock()
{
    start_clock = currentUtcTime();
    start_time = utcTimeText(start_clock);
}

Suite* Case::suite() const
{
    return dynamic_cast<Suite*>(parent);
}

}  // namespace zol::reporter
