// Files static-analysis findings into the "Static Analysis" suite of one converted file: a case
// per source folder, an annotation per source file, one issue comment per finding.
//
// Every static-analysis reader and the build-log parser file their findings here, so the tree
// they produce has one shape. A finding is located either by one path (`fileAt`) or by a folder
// and a file name given apart (`fileIn`); both are made relative to the base path here.
#pragma once

#include "convert/reading.h"
#include "report/suite.h"
#include "xml/xml_context.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zol {

// What one finding adds to its file's annotation (`Annotation::addIssue`).
struct Issue {
    reporter::AnnotationLevel level = reporter::AnnotationLevel::info;
    std::string line;      // as the report writes it, may be empty or not a number
    std::string column;    // as written, often empty
    std::string category;  // the reader's kind word, shown in brackets before the message
    std::string rule;      // the rule or check identifier
    std::string message;
};

// A path split into the folder that holds it and its last element.
struct IssuePath {
    std::string folder;     // "" for a single element, "/" for a file directly under the root
    std::string file_name;  // "." for a path ending in "/", "/" for the root alone
};
IssuePath splitIssuePath(const std::string& path);

// The annotation of the file at `path` (already made relative with `normalizeSourcePath`) in
// the static-analysis suite `analysis`: the case of its folder, the annotation of its name.
reporter::Annotation* addIssueFile(reporter::Suite& analysis, const std::string& path);

// Reports can name files by absurdly long paths; a finding keeps at most this many characters
// of its file path, the end that names the file.
constexpr std::size_t kLongestIssueFile = 255;
// The last `kLongestIssueFile` characters of `file`.
std::string shortenIssueFile(std::string_view file);

// The static-analysis suite of one converted file and the filing of its findings.
class IssuePlacement {
public:
    // Makes the "Static Analysis" suite (with its "Context" annotation naming the report) on the
    // temporary suite, before anything is read, so a report without findings still yields it.
    IssuePlacement(reporter::Suite& temporary, const std::string& report_path, std::string base_path);
    // The same for an XML report: the context's file and base path.
    IssuePlacement(const XmlContext& context, reporter::Suite& temporary);
    IssuePlacement(const IssuePlacement&) = delete;
    IssuePlacement& operator=(const IssuePlacement&) = delete;

    reporter::Suite& suite() const { return *suite_; }

    // One path as the report writes it: made relative to the base path, then split.
    reporter::Annotation& fileAt(const std::string& path);
    // The file name under which `fileAt` placed its last path (an empty name gives the
    // annotation a generated one).
    const std::string& placedFileName() const { return last_file_name_; }
    // A folder as the report writes it (made relative to the base path) and a file name as is.
    reporter::Annotation& fileIn(const std::string& folder, const std::string& file_name);

    // One finding in a file's annotation; an identical one already there is not added again.
    static void add(reporter::Annotation& file, const Issue& issue);
    void addAt(const std::string& path, const Issue& issue) { add(fileAt(path), issue); }
    void addIn(const std::string& folder, const std::string& file_name, const Issue& issue) {
        add(fileIn(folder, file_name), issue);
    }

private:
    reporter::Suite* suite_;
    std::string base_path_;
    // Findings of one file come together; placing a path asks the file system, so the last
    // one placed is kept.
    std::optional<std::string> last_path_;
    reporter::Annotation* last_file_ = nullptr;
    std::string last_file_name_;
};

// One row of a reader's table from a report's word (a severity, a priority) to a level.
struct LevelWord {
    std::string_view word;
    reporter::AnnotationLevel level;
};
// The level of `word` (compared exactly), or nothing: a finding whose word is not in its
// reader's table is dropped.
std::optional<reporter::AnnotationLevel> levelOfWord(std::span<const LevelWord> table, std::string_view word);

// The text in upper case (ASCII letters only, as the classic locale has it).
std::string upperCase(std::string_view text);

}  // namespace zol
