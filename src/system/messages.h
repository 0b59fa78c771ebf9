// Where a command prints its lines: progress, "Error: " and "Warning: " lines and metrics.
#pragma once

#include "credentials/run_secrets.h"

#include <ctime>
#include <ostream>
#include <string>

namespace zol {

// The client passes standard output; tests pass a string stream.
class Messages {
public:
    explicit Messages(std::ostream& out) : out_(out) {}

    // An address in the text shows without its credentials, and no secret of the run shows.
    void line(const std::string& text) { out_ << shownText(text) << std::endl; }
    // For text written as it comes, such as the aggregation log of a verbose push.
    std::ostream& stream() { return out_; }

private:
    std::ostream& out_;
};

// The processor time used since `since`, in milliseconds, as the "Metric:" lines show it.
double processorMilliseconds(std::clock_t since);

}  // namespace zol
