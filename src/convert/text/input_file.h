// Text-like result files (logs, text, HTML, Markdown, shortcuts): attached as raw-report suites
// with the exit code, duration and description of the entry's metadata, or handed to the
// build-log parser when the metadata is "lint" or "issues".
#pragma once

#include "report/report_object.h"
#include "report/suite.h"

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace zol {

// What the metadata of a plain text file says: "CODE[(SECONDS)][: DESCRIPTION]", or a
// description alone.
struct ExitCodeMetadata {
    std::string exit_code;  // as written, "" when the metadata names none
    double duration = 0;    // milliseconds
    std::string description;
    reporter::CaseStatus status = reporter::CaseStatus::ignored;
};
ExitCodeMetadata parseExitCodeMetadata(const std::string& metadata);

// One result file of a text-like extension, read into the temporary suite of its entry.
class InputFile {
public:
    // `path` is made absolute against the working folder; `base_path` is the folder source
    // paths in a build log are taken relative to.
    InputFile(const std::string& path, std::string metadata, std::string base_path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Throws ErrorBase when the file cannot be opened or a shortcut in it cannot be read.
    void read(reporter::Suite& suite);

private:
    void readGeneric(reporter::Suite& suite);
    void readIssueLog(reporter::Suite& suite);
    // The name and address a ".url" or ".desktop" shortcut gives; none when it is no link (a
    // ".url" without a URL, a ".desktop" entry of another type).
    std::optional<std::pair<std::string, std::string>> shortcutTarget(const std::string& extension);

    std::string path;
    std::string metadata;
    std::string base_path;
    std::ifstream stream;
};

// Appends "<b>KEY:</b> VALUE" to the object's description, after "<br/>" when it has one.
void appendDescriptionField(reporter::ReportObject& object, std::string_view key, std::string_view value);

}  // namespace zol
