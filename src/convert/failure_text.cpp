// The summary of a failure text: the line of a long message that tells what went wrong.
#include "convert/failure_text.h"

#include "system/text.h"

#include <string_view>

namespace zol {
namespace {

// "E   assert 1 == 2" (pytest), "Expected ... / to ..." (chai, jest), "SomeError: why" (most
// runtimes); otherwise the first non-empty line. The lines are views into the message: a
// failure text of millions of lines is read without a copy of each.
std::string summaryOf(std::string_view message) {
    std::string_view summary;
    std::string_view rest = message;
    for (std::string_view raw; takeLine(rest, raw);) {
        const std::string_view line = trimmed(raw);
        if (line.empty()) continue;
        if (line.starts_with("E ")) return std::string(trimmed(line.substr(2)));
        if (line.starts_with("Expected ")) {
            std::string block(line);
            for (std::string_view more; takeLine(rest, more);) {
                if (more.empty() || !(more[0] == ' ' || more.starts_with("to "))) break;
                block += '\n';
                block += more;
            }
            return block;
        }
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view before = line.substr(0, colon);
            if (before.ends_with("Error") || before.ends_with("Failure") || before.ends_with("Exception")) {
                if (colon + 1 < line.size()) return std::string(line);
                std::string_view next;
                if (std::string_view after = rest; takeLine(after, next)) next = trimmed(next);
                if (next.starts_with("at ")) next = {};
                if (line == "Error:" && next.empty()) return std::string(summary);
                return std::string(line).append(" ").append(next);
            }
        }
        if (summary.empty()) summary = line;
    }
    return std::string(summary);
}

}  // namespace

FailureSummary summarizeFailure(std::string type, std::string message, std::string text, bool isError) {
    // When only the text says something it stands for the message too, read in place: it may be
    // the whole output of a test.
    const bool messageIsText = !text.empty() && type.empty() && (message.empty() || message == "test failure");
    std::string_view whole = messageIsText ? std::string_view(text) : std::string_view(message);

    const auto first = whole.find_first_not_of(" \t\n\r");
    const bool singleLine = first == std::string_view::npos || whole.find('\n', first) == std::string_view::npos;
    std::string summaryLine;
    if (singleLine) {
        summaryLine = trimmed(whole);
        if (text == whole) text.clear();
    } else {
        if (text.empty()) {
            text = std::move(message);
            whole = text;
        }
        summaryLine = summaryOf(whole);
    }
    message = std::move(summaryLine);

    if (!type.empty() && message.starts_with(type)) {
        message.erase(0, type.size());
        message.erase(0, message.find_first_not_of(": "));
    } else if (type.empty()) {
        const auto separator = message.find(": ");
        if (separator != std::string::npos && separator > 0 && message.find(' ') > separator) {
            type = message.substr(0, separator);
            message.erase(0, separator + 2);
        } else {
            type = isError ? "Error" : "Assertion";
        }
    }
    FailureSummary summary;
    summary.description = type + ": " + message;
    summary.type = std::move(type);
    summary.message = std::move(message);
    summary.content = std::move(text);
    return summary;
}

}  // namespace zol
