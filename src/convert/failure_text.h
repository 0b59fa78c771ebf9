// Turns the type, message and text of a JUnit failure, error or warning into a one-line
// description and the full text kept as the annotation's content.
#pragma once

#include <string>

namespace zol {

struct FailureSummary {
    std::string type;         // the given type, one read from the message, or "Error"/"Assertion"
    std::string message;      // the short message (the summary line of a multi-line message)
    std::string description;  // type, ": " and message
    std::string content;      // the full text, or empty when it only repeats the message
};

// `message` and `text` as read (trailing white space removed); `isError` for an <error> element.
FailureSummary summarizeFailure(std::string type, std::string message, std::string text, bool isError);

}  // namespace zol
