// The summary of a failure text: the line of a long message that tells what went wrong.
#include "convert/failure_text.h"

#include <boost/algorithm/string/trim.hpp>

#include <locale>
#include <sstream>
#include <vector>

namespace zol {
namespace {

std::string trimmed(const std::string& text) { return boost::algorithm::trim_copy(text, std::locale::classic()); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "E   assert 1 == 2" (pytest), "Expected ... / to ..." (chai, jest), "SomeError: why" (most
// runtimes); otherwise the first non-empty line.
std::string summaryOf(const std::string& message) {
    const std::vector<std::string> lines = linesOf(message);
    std::string summary;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if (line.empty()) continue;
        if (line.starts_with("E ")) return trimmed(line.substr(2));
        if (line.starts_with("Expected ")) {
            summary = line;
            for (std::size_t next = i + 1; next < lines.size(); ++next) {
                const std::string& more = lines[next];
                if (more.empty() || !(more[0] == ' ' || more.starts_with("to "))) break;
                summary += "\n" + more;
            }
            return summary;
        }
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            const std::string before = line.substr(0, colon);
            if (before.ends_with("Error") || before.ends_with("Failure") || before.ends_with("Exception")) {
                if (colon + 1 < line.size()) return line;
                std::string next = i + 1 < lines.size() ? trimmed(lines[i + 1]) : std::string();
                if (next.starts_with("at ")) next.clear();
                if (line == "Error:" && next.empty()) return summary;
                return line + " " + next;
            }
        }
        if (summary.empty()) summary = line;
    }
    return summary;
}

}  // namespace

FailureSummary summarizeFailure(std::string type, std::string message, std::string text, bool isError) {
    if (!text.empty() && type.empty() && (message.empty() || message == "test failure")) message = text;

    const auto first = message.find_first_not_of(" \t\n\r");
    const bool singleLine = first == std::string::npos || message.find('\n', first) == std::string::npos;
    if (singleLine) {
        if (text == message) text.clear();
        message = trimmed(message);
    } else {
        if (text.empty()) text = message;
        message = summaryOf(message);
    }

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
