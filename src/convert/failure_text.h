// Turns the type, message and text of a JUnit failure, error or warning into a one-line
// description and the full text kept as the annotation's content.
#pragma once

#include <string>
#include <string_view>

namespace zol {

struct FailureSummary {
    // The type (the given one, one read from the message, or "Error"/"Assertion"), ": " and the
    // short message (the summary line of a multi-line message).
    std::string description;
    // The full text, or empty when it only repeats the message: a view into the message or the
    // text given, so a text of any size is held once until it is compressed.
    std::string_view content;
};

// `message` and `text` as read (trailing white space removed); `isError` for an <error> element.
// The result's content points into `message` or `text`.
FailureSummary summarizeFailure(std::string_view type, std::string_view message, std::string_view text, bool isError);

}  // namespace zol
