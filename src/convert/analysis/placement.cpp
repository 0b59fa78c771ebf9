// Static-analysis findings filed by source folder and file.
#include "convert/analysis/placement.h"

#include "convert/source_path.h"
#include "system/text.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>

namespace zol {

using reporter::Annotation;
using reporter::Suite;

// "src/a/b.cpp" gives folder "src/a" and file name "b.cpp". The split works on the text alone, so
// the file need not exist.
IssuePath splitIssuePath(const std::string& path) {
    const boost::filesystem::path split(path);
    return {split.parent_path().string(), split.filename().string()};
}

Annotation* addIssueFile(Suite& analysis, const std::string& path) {
    const IssuePath split = splitIssuePath(path);
    return analysis.issueAnnotation(split.folder, split.file_name);
}

std::string shortenIssueFile(std::string_view file) {
    return std::string(utf8Tail(file, kLongestIssueFile));
}

// `suite_` is declared before `base_path_` and so is initialised first, while the parameter still
// holds its text. Swapping the two members would pass a moved-from string to the suite.
IssuePlacement::IssuePlacement(Suite& temporary, const std::string& report_path, std::string base_path)
    : suite_(temporary.addStaticAnalysisSuite(report_path, base_path)), base_path_(std::move(base_path)) {}

IssuePlacement::IssuePlacement(const XmlContext& context, Suite& temporary)
    : IssuePlacement(temporary, context.path, context.base_path) {}

Annotation& IssuePlacement::fileAt(const std::string& path) {
    // The key is the path as the report wrote it, so a repeat skips both normalising and lookup.
    // It starts as nullopt, which differs even from an empty path, so the first call always sets
    // `last_file_` before it is dereferenced.
    if (last_path_ != path) {
        IssuePath split = splitIssuePath(normalizeSourcePath(base_path_, path));
        last_file_ = suite_->issueAnnotation(split.folder, split.file_name);
        last_file_name_ = std::move(split.file_name);
        last_path_ = path;
    }
    return *last_file_;
}

// Looks the annotation up on each call and leaves the state of `fileAt` alone, so `placedFileName`
// does not reflect files placed here.
Annotation& IssuePlacement::fileIn(const std::string& folder, const std::string& file_name) {
    return *suite_->issueAnnotation(normalizeSourcePath(base_path_, folder), file_name);
}

void IssuePlacement::add(Annotation& file, const Issue& issue) {
    file.addIssue(issue.level, issue.line, issue.column, issue.category, issue.rule, issue.message);
}

// The first matching row wins if a word is listed twice.
std::optional<reporter::AnnotationLevel> levelOfWord(std::span<const LevelWord> table, std::string_view word) {
    const auto row = std::find_if(table.begin(), table.end(), [&](const LevelWord& entry) { return entry.word == word; });
    if (row == table.end()) return std::nullopt;
    return row->level;
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace zol
