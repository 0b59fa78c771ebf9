// The suites, cases and annotations with fixed names that readers and the push command add:
// file attachments, coverage, static-analysis, raw-report and code-change suites.
#include "report/suite.h"

#include "report/attachment_fetch.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

namespace zol::reporter {
namespace {

// A folder without entries or a regular file without bytes; anything else counts as content,
// so setFile reports what it cannot read.
bool isEmptyPath(const boost::filesystem::path& path, const boost::filesystem::file_status& status)
{
    if (boost::filesystem::is_directory(status))
        return boost::filesystem::is_empty(path);
    if (boost::filesystem::is_regular_file(status))
        return boost::filesystem::file_size(path) == 0;
    return false;
}

// A suite of a fixed name and type whose "Context" annotation names the report file.
Suite* addContextSuite(Suite& parent, std::string_view name, SuiteType type, const std::string& report_path,
                       const std::string& source)
{
    // Without reuse each call makes a new suite: a second "Code Coverage" under the same parent is
    // named "Code Coverage (02)".
    Suite* suite = parent.suites.add(name, false);
    suite->type = type;
    suite->source_file = source;
    suite->annotations.add("Context", false)->description = report_path;
    return suite;
}

}  // namespace

Annotation* Suite::addFileAnnotation(const std::string& path, const std::string& description)
{
    const boost::filesystem::path file(path);
    const boost::filesystem::file_status status = boost::filesystem::status(file);
    // Checked before anything is added, so a missing path throws and leaves the suite's
    // annotations as they were.
    if (!boost::filesystem::exists(status))
        throw ErrorBase("%s", "The system cannot find the file specified.");
    // Only the last path component becomes the name. Files of the same name from different folders
    // each get their own annotation, held under one key in the order of adding.
    Annotation* annotation = annotations.add(file.filename().string(), false);
    annotation->description = description;
    // An empty file or folder still gets its annotation and description, just without file
    // content.
    if (!isEmptyPath(file, status)) {
        FileInfo info;
        info.file = path;
        annotation->setFile(info);
    }
    return annotation;
}

Suite* Suite::addCodeCoverageSuite(const std::string& report_path, const std::string& source,
                                   const std::map<std::string, std::string>& comments)
{
    Suite* suite = addContextSuite(*this, "Code Coverage", SuiteType::code_coverage, report_path, source);
    // Never null here: addContextSuite has just added this annotation to the new suite.
    Annotation* context = suite->annotations.first("Context");
    // The map yields the labels in ascending byte order, which becomes the order of the comments.
    // Labels that differ only in letter case share one key in the container, yet both comments are
    // kept.
    for (const auto& [label, text] : comments)
        context->comments.add(label, false)->description = text;
    return suite;
}

Suite* Suite::addStaticAnalysisSuite(const std::string& report_path, const std::string& source)
{
    return addContextSuite(*this, "Static Analysis", SuiteType::static_analysis, report_path, source);
}

Annotation* Suite::issueAnnotation(std::string_view folder, std::string_view file_name)
{
    // Reuse gathers all files of a folder in one case, with folder names matched regardless of
    // letter case. An empty folder becomes "." because an empty name would put the case among the
    // unnamed ones.
    Case* folderCase = cases.add(folder.empty() ? std::string_view(".") : folder, true);
    // Only a case whose status is still unknown is set up here; a reused case that already has a
    // status keeps it and its duration.
    if (folderCase->status == CaseStatus::unknown) {
        folderCase->setStatus(CaseStatus::ignored);
        folderCase->fixDuration(0);
    }
    // Reuse again: repeated calls for one file return the same annotation, so its issues collect
    // as comments there. summarizeIssues later turns them into CSV and deletes annotations that
    // have none.
    return folderCase->annotations.add(file_name, true);
}

Case* Suite::addIgnoredCase(std::string_view case_name)
{
    // Unlike issueAnnotation, this always makes a new case, so a repeated name is numbered: "." is
    // followed by ". (02)".
    Case* ignored = cases.add(case_name.empty() ? std::string_view(".") : case_name, false);
    ignored->setStatus(CaseStatus::ignored);
    ignored->fixDuration(0);
    return ignored;
}

Suite* Suite::addRawReportSuite(const std::string& suite_name, const std::string& location, CaseStatus status,
                                double case_duration)
{
    Suite* suite = suites.add(suite_name, false);
    suite->type = SuiteType::custom;
    Annotation* report = suite->annotations.add("custom_data", false);
    // The address's credentials serve the fetch only; the report never holds them.
    report->description = shownLocation(location);
    FileInfo info;
    // The file info keeps the full location, unlike the description above, since the fetch needs
    // it.
    info.file = location;
    info.link_file = isWebAddress(location);
    report->setFile(info);
    Case* result = suite->cases.add("custom_data", false);
    result->description = "Find raw report attached under Annotations.";
    result->setStatus(status);
    result->fixDuration(case_duration);
    return suite;
}

Suite* Suite::addCodeChangeSuite(const std::string& log_path, std::uint64_t commits, std::uint64_t files,
                                 std::uint64_t insertions, std::uint64_t deletions)
{
    Suite* suite = addRawReportSuite("Code Change", log_path, CaseStatus::ignored, 0);
    // Replaces the custom type that addRawReportSuite has set, so it must come after that call.
    suite->type = SuiteType::code_change;
    // The order is commits, files, insertions, deletions: 3, 5, 120 and 40 give "3, 5, 120, 40".
    suite->custom_data["cc_stats"] = std::to_string(commits) + ", " + std::to_string(files) + ", " +
                                     std::to_string(insertions) + ", " + std::to_string(deletions);
    // Names the custom data key that holds the figures. Both keys are reserved, so setMetrics
    // drops a metric line that uses either name.
    suite->custom_data["metrics"] = "cc_stats";
    return suite;
}

}  // namespace zol::reporter
