// A group of suites, cases and annotations (a folder, a test suite, a coverage or
// static-analysis result, a raw report), with the operations on whole report trees.
#pragma once

#include "report/annotation.h"
#include "report/case.h"
#include "report/report_object.h"
#include "report/report_objects.h"
#include "report/status_counts.h"
#include "report/words.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zol::reporter {

// How deep a folder path may reach below the root of its tree. Report trees are walked
// recursively, so their depth must stay bounded: a push's tree is at most an entry's folders,
// the source folders a reader mirrors and the suites a document nests (bounded by the XML
// reader), one on top of the other. Real source trees and entry folders stay far below this.
inline constexpr std::size_t kMaxFolderDepth = 64;

// The number of folders a "/"-separated path names (empty and "." components do not count).
std::size_t folderPathDepth(std::string_view path);

class Suite : public ReportObject {
public:
    static constexpr const char* kClassName = "Suite";

    explicit Suite(std::string name);
    ~Suite() override;

    // `none` leaves it to effectiveType.
    SuiteType type = SuiteType::none;
    // UTC to the second, ISO 8601 extended.
    std::string start_time;
    // Milliseconds.
    double duration = 0;
    // Carried through the reporter XML unchanged.
    std::uint64_t cached = 0;
    // The source file or base path the suite stands for.
    std::string source_file;
    // The host that ran the suite.
    std::string runner;
    ReportObjects<Suite, false> suites{this};
    ReportObjects<Case, false> cases{this};
    ReportObjects<Annotation, true> annotations{this};

    // Sets `type` from its word, ignoring letter case; any other text sets `none`.
    void setTypeFromText(std::string_view text);
    // The type the suite is written and treated as.
    SuiteType effectiveType() const;

    // --- Tree operations ---

    // The folder suite the "/"-separated path names, made where missing; a leading "/" starts
    // at the root. Nothing is created below a suite that is not a folder. A path that would
    // reach deeper than kMaxFolderDepth below the root throws zol::ErrorBase and creates nothing.
    Suite* findOrCreatePath(std::string_view path);
    // Merges a tree (normally the temporary suite of one report file) into this suite. The
    // source is left as it was.
    void merge(const Suite& source);
    // The same merge for a source that is not needed afterwards: its objects are taken over
    // instead of copied wherever that gives the same tree, so a large report is never held
    // twice. The source is left empty.
    void absorb(Suite& source);
    // Adds the case counts and durations of this subtree to `counts`.
    void countStatuses(StatusCounts& counts) const;
    // Orders the children of this folder and of every folder below: folders first, then by
    // name ignoring letter case. Stable: equal names keep their order.
    void sortChildren();
    // "localhost" (exactly) sets the runner empty.
    void setRunner(std::string_view runner_name);
    // Attaches a local file as a new annotation named by its file name. Throws zol::ErrorBase
    // when the path does not exist.
    Annotation* addFileAnnotation(const std::string& path, const std::string& description);
    // A "Code Coverage" suite with its "Context" annotation holding one comment per entry.
    Suite* addCodeCoverageSuite(const std::string& report_path, const std::string& source_file,
                                const std::map<std::string, std::string>& comments);
    // A "Static Analysis" suite with its "Context" annotation.
    Suite* addStaticAnalysisSuite(const std::string& report_path, const std::string& source_file);
    // The annotation of a static-analysis suite that collects the issues of one file: inside
    // the (ignored) case named by the folder, "." for the empty folder.
    Annotation* issueAnnotation(std::string_view folder, std::string_view file_name);
    // An ignored case of duration 0 named by the name, "." when it is empty.
    Case* addIgnoredCase(std::string_view name);
    // A custom suite whose "custom_data" annotation attaches the path (an http(s) address is
    // only linked) and whose "custom_data" case has the status and the duration (0 when
    // negative), fixed.
    Suite* addRawReportSuite(const std::string& name, const std::string& location, CaseStatus status,
                             double duration);
    // The "Code Change" suite with the change log attached and "cc_stats" set from the counts.
    Suite* addCodeChangeSuite(const std::string& log_path, std::uint64_t commits, std::uint64_t files,
                              std::uint64_t insertions, std::uint64_t deletions);
    // Turns the issue comments of every static-analysis suite in this tree into CSV content
    // and "sa_issues" counts. Running it twice changes nothing.
    void summarizeIssues();

    // --- Metrics ---

    // "<path>.csv[:description]": reads the metric CSV file into custom data; a path that names
    // no regular file sets "__VX_invalid" to it; any other text becomes the description.
    void setMetricsFromCsv(std::string_view instruction);
    // One metric per (trimmed, non-empty) line and the "metrics" list. A line whose name is a
    // reserved custom-data key is dropped; the names of the dropped lines are returned.
    std::vector<std::string> setMetrics(const std::vector<std::string>& lines);
};

// True for the custom-data keys the client itself writes ("__VX_" scratch keys, "sa_issues",
// "cc_stats", "metrics", "link_coverage", "cov_" figures), which metric names may not replace.
bool isReservedCustomDataKey(std::string_view key);

}  // namespace zol::reporter
