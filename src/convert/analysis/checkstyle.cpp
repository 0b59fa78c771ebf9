// Checkstyle XML: a `file` element per source file, an `error` element per finding.
#include "convert/analysis/checkstyle.h"

#include "convert/analysis/placement.h"
#include "system/text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace zol {
namespace {

using reporter::AnnotationLevel;

const LevelWord kSeverityLevels[] = {
    {"ERROR", AnnotationLevel::error},  {"HIGH", AnnotationLevel::error},  {"WARNING", AnnotationLevel::warn},
    {"MEDIUM", AnnotationLevel::warn},  {"INFO", AnnotationLevel::info},   {"WEAK", AnnotationLevel::info},
};

// Security scanners that write checkstyle put their strength into the message of an error:
// "[High] [rule] text https://...". The strength becomes the severity, the rule the source,
// and the link goes.
const std::string_view kStrengthPrefixes[] = {"[High]", "[Medium]", "[Weak]"};

void takeStrengthPrefix(std::string& severity, std::string& message, std::string& source) {
    if (severity != "ERROR") return;
    for (const std::string_view prefix : kStrengthPrefixes) {
        if (!message.starts_with(prefix)) continue;
        severity = upperCase(prefix.substr(1, prefix.size() - 2));
        message.erase(0, prefix.size());
        message.erase(0, std::min(message.size(), message.find_first_not_of(" \t\n\v\f\r")));
        if (source.empty() && message.starts_with('[')) {
            const std::size_t close = message.find(']');
            source = message.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            if (close != std::string::npos) message.erase(0, close + 1);
        }
        if (message.size() >= 4) {
            const std::size_t link = message.rfind("http");
            if (link != std::string::npos) message.erase(link);
        }
        message = std::string(trimmed(message));
        return;
    }
}

void readError(XmlContext& context, reporter::Annotation& file) {
    std::string severity = upperCase(context.attributeValue("severity"));
    std::string message = context.attributeValue("message", true);
    std::string source = context.attributeValue("source");
    takeStrengthPrefix(severity, message, source);
    const std::optional<AnnotationLevel> level = levelOfWord(kSeverityLevels, severity);
    if (!level) return;
    IssuePlacement::add(file, {*level, context.attributeValue("line"), context.attributeValue("column"), severity,
                               source, message});
}

}  // namespace

void readCheckstyleReport(XmlContext& context, reporter::Suite& suite) {
    IssuePlacement placement(context, suite);
    forEachChildNamed(context, "file", [&] {
        // Filed before its errors are read: a file without findings still gets its place.
        reporter::Annotation& file = placement.fileAt(context.attributeValue("name"));
        forEachChildNamed(context, "error", [&] { readError(context, file); });
    });
}

}  // namespace zol
