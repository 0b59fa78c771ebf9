// The summary of a failure text: the line of a long message that tells what went wrong.
#include "convert/failure_text.h"

#include "system/text.h"

#include <algorithm>

namespace zol {
namespace {

constexpr std::string_view kAssertion = "Assertion";

// "E   assert 1 == 2" (pytest), "Expected ... / to ..." (chai, jest), "SomeError: why" (most
// runtimes); otherwise the first non-empty line. The summary is a view into the message; only
// lines joined otherwise than the message joins them are put together in `joined`, with `room`
// bytes to spare for what goes in front of it. A failure text of millions of lines is read
// without a copy of each, and a block as long as the text is never copied here.
std::string_view summaryOf(std::string_view message, std::string& joined, std::size_t room) {
    std::string_view summary;
    std::string_view rest = message;
    for (std::string_view raw; takeLine(rest, raw);) {
        const std::string_view line = trimmed(raw);
        if (line.empty()) continue;
        if (line.starts_with("E ")) return trimmed(line.substr(2));
        if (line.starts_with("Expected ")) {
            // The next lines are taken as written: the block is the message's own run from this
            // line on, unless white space ended this line before its line feed.
            const char* const lineEnd = raw.data() + raw.size();
            const char* end = lineEnd;
            for (std::string_view more; takeLine(rest, more);) {
                if (more.empty() || !(more[0] == ' ' || more.starts_with("to "))) break;
                end = more.data() + more.size();
            }
            if (line.data() + line.size() == lineEnd) return {line.data(), static_cast<std::size_t>(end - line.data())};
            joined.reserve(room + line.size() + static_cast<std::size_t>(end - lineEnd));
            joined.append(line).append(lineEnd, end);
            return joined;
        }
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view before = line.substr(0, colon);
            if (before.ends_with("Error") || before.ends_with("Failure") || before.ends_with("Exception")) {
                if (colon + 1 < line.size()) return line;
                std::string_view next;
                if (std::string_view after = rest; takeLine(after, next)) next = trimmed(next);
                if (next.starts_with("at ")) next = {};
                if (line == "Error:" && next.empty()) return summary;
                joined.reserve(room + line.size() + 1 + next.size());
                joined.append(line).append(" ").append(next);
                return joined;
            }
        }
        if (summary.empty()) summary = line;
    }
    return summary;
}

}  // namespace

FailureSummary summarizeFailure(std::string_view type, std::string_view message, std::string_view text, bool isError) {
    // When only the text says something it stands for the message too, read in place: it may be
    // the whole output of a test.
    const bool messageIsText = !text.empty() && type.empty() && (message.empty() || message == "test failure");
    const std::string_view whole = messageIsText ? text : message;

    const auto first = whole.find_first_not_of(" \t\n\r");
    const bool singleLine = first == std::string_view::npos || whole.find('\n', first) == std::string_view::npos;
    std::string joined;
    std::string_view summary;
    if (singleLine) {
        summary = trimmed(whole);
        if (text == whole) text = {};
    } else {
        if (text.empty()) text = message;
        // The most the type and ": " in front of the summary may need beyond what they replace.
        summary = summaryOf(whole, joined, std::max(type.size(), kAssertion.size()) + 2);
    }

    std::string_view typeName = type;
    if (!type.empty() && summary.starts_with(type)) {
        summary.remove_prefix(type.size());
        summary.remove_prefix(std::min(summary.find_first_not_of(": "), summary.size()));
    } else if (type.empty()) {
        const auto separator = summary.find(": ");
        if (separator != std::string_view::npos && separator > 0 && summary.find(' ') > separator) {
            typeName = summary.substr(0, separator);
            summary.remove_prefix(separator + 2);
        } else {
            typeName = isError ? "Error" : kAssertion;
        }
    }

    FailureSummary result;
    result.content = text;
    if (joined.empty()) {
        result.description.reserve(typeName.size() + 2 + summary.size());
        result.description.append(typeName).append(": ").append(summary);
    } else {
        // The joined lines become the description in place, so a long summary is held once. A
        // type read from their front is already there, followed by its ": ".
        if (typeName.data() != joined.data())
            joined.replace(0, static_cast<std::size_t>(summary.data() - joined.data()), std::string(typeName) + ": ");
        result.description = std::move(joined);
    }
    return result;
}

}  // namespace zol
