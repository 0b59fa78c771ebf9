// Text-like result files: raw-report suites from plain files and shortcuts, or a build-log parse.
#include "convert/text/input_file.h"

#include "convert/reading.h"
#include "convert/text/issue_log.h"
#include "convert/text/shortcut.h"
#include "report/attachment_fetch.h"
#include "report/time_value.h"
#include "system/error.h"
#include "system/paths.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/program_options/errors.hpp>
#include <boost/regex.hpp>

#include <algorithm>

namespace fs = boost::filesystem;

namespace zol {
namespace {

// Only whether the code is 0 matters; a number of any length is read without overflow.
bool isZeroExitCode(std::string_view code) {
    if (!code.empty() && code.front() == '-') code.remove_prefix(1);
    return std::all_of(code.begin(), code.end(), [](char c) { return c == '0'; });
}

}  // namespace

ExitCodeMetadata parseExitCodeMetadata(const std::string& metadata) {
    static const boost::regex kExitCode(R"(^(-?\d+)(\((\d+)\))?(\s*:\s*(.*))?)");
    ExitCodeMetadata result;
    result.description = metadata;
    boost::smatch match;
    if (metadata.empty() || !boost::regex_match(metadata, match, kExitCode)) return result;
    result.exit_code = match[1].str();
    result.description = match[5].str();
    // A count of seconds too large for milliseconds is no duration at all.
    if (match[3].matched) result.duration = parseTimeValue(match[3].str(), TimeValueMode::seconds);
    result.status = isZeroExitCode(result.exit_code) ? reporter::CaseStatus::passed : reporter::CaseStatus::failed;
    return result;
}

void appendDescriptionField(reporter::ReportObject& object, std::string_view key, std::string_view value) {
    if (!object.description.empty()) object.description += "<br/>";
    object.description.append("<b>").append(key).append(":</b> ").append(value);
}

InputFile::InputFile(const std::string& file, std::string metadata_text, std::string base)
    : path(absolutePath(file)), metadata(std::move(metadata_text)), base_path(std::move(base)) {}

void InputFile::read(reporter::Suite& suite) {
    boost::system::error_code error;
    // Only a regular file is read: a FIFO or device would block or never end.
    if (fs::is_regular_file(path, error)) stream.open(path, std::ios::in);
    if (!stream.is_open()) throw ErrorBase("%s", "Failed to open the file.");
    recordOrigin(suite, path, metadata);
    if (metadata == "lint" || metadata == "issues")
        readIssueLog(suite);
    else
        readGeneric(suite);
    stream.close();
}

void InputFile::readIssueLog(reporter::Suite& suite) {
    IssuePlacement placement(suite, path, base_path);
    readBuildLog(stream, placement, path);
}

std::optional<std::pair<std::string, std::string>> InputFile::shortcutTarget(const std::string& extension) {
    std::map<std::string, std::string> values;
    try {
        values = readIniFile(stream);
    } catch (const boost::program_options::error& failure) {
        // A malformed shortcut fails its own file, never the push.
        throw ErrorBase("Invalid shortcut: %s", failure.what());
    }
    const std::string stem = fs::path(path).stem().string();
    if (extension == ".url") {
        const auto url = values.find("InternetShortcut.URL");
        if (url == values.end()) return std::nullopt;
        return std::make_pair(stem, url->second);
    }
    std::string name = stem;
    std::string address = path;
    bool link = false;
    for (const auto& [key, value] : values) {
        if (key == "Desktop Entry.Type") {
            if (value != "Link") return std::nullopt;
            link = true;
        } else if (key == "Desktop Entry.Name") {
            name = value;
        } else if (key == "Desktop Entry.URL") {
            address = value;
        }
    }
    if (!link) return std::nullopt;
    return std::make_pair(name, address);
}

void InputFile::readGeneric(reporter::Suite& suite) {
    const ExitCodeMetadata facts = parseExitCodeMetadata(metadata);
    const std::string extension = boost::algorithm::to_lower_copy(fs::path(path).extension().string());
    std::string name = fs::path(path).filename().string();
    std::string address = path;
    if (extension == ".url" || extension == ".desktop") {
        // A shortcut names its suite; one to anything but a web page attaches the shortcut
        // itself: a report folder must not make the client upload a local file it names.
        if (const auto target = shortcutTarget(extension)) {
            name = target->first;
            if (reporter::isWebAddress(target->second)) address = target->second;
        }
    }
    reporter::Suite* raw = suite.addRawReportSuite(name, address, facts.status, facts.duration);
    raw->setMetricsFromCsv(facts.description);
    if (!facts.exit_code.empty()) appendDescriptionField(*raw, "exit code", facts.exit_code);
}

}  // namespace zol
