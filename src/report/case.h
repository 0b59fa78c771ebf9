// One test case with its status, timing and annotations.
#pragma once

#include "report/annotation.h"
#include "report/report_object.h"
#include "report/report_objects.h"
#include "report/words.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <string>
#include <string_view>

namespace zol::reporter {

class Suite;

class Case : public ReportObject {
public:
    static constexpr const char* kClassName = "Case";

    explicit Case(std::string name);
    ~Case() override;

    // UTC to the second, ISO 8601 extended.
    std::string start_time;
    // Milliseconds.
    double duration = 0;
    // The duration was given explicitly; status changes leave it alone.
    bool duration_fixed = false;
    CaseStatus status = CaseStatus::unknown;
    ReportObjects<Annotation, true> annotations{this};
    // The moment from which the duration is measured (microsecond resolution).
    boost::posix_time::ptime start_clock;

    // Sets the status and keeps the timing consistent: a switch from unknown to in_progress
    // restarts the clock; otherwise the duration becomes the time since start_clock, unless it
    // is fixed, or 0 when the case was ignored.
    void setStatus(CaseStatus new_status);
    // setStatus with the status named by the text (see statusFromText).
    void setStatusFromText(std::string_view text);
    // Gives the case this duration (0 when negative) and fixes it against status changes.
    void fixDuration(double milliseconds);
    // Sets start_clock and start_time to the current time.
    void restartClock();
    // The parent as a suite, or null.
    Suite* suite() const;
};

}  // namespace zol::reporter
