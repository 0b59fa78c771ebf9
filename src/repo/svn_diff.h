// The figures of Subversion's diff: the changed files from its summary, which names each entry's
// kind, and the changed lines from its hunks, each line ended where svn ends it.
#pragma once

#include <cstdint>
#include <string_view>

namespace zol {

// The entries of `svn diff --summarize --xml` that are files; folders, also deleted ones and
// those with only property changes, are no files. An answer that is no such document throws
// `zol::ErrorBase` with the parser's reason.
std::int64_t countSummaryFiles(std::string_view xml);

struct DiffLineCounts {
    std::int64_t insertions = 0;
    std::int64_t deletions = 0;
};

// The inserted and deleted lines of `svn diff`. Lines are counted inside a hunk only, as far as
// its header says it reaches, so that a changed line reading "-- note", "++ x" or "Index: y"
// counts like any other and a file header is never a counted line. Inside a hunk a line ends at
// LF, CR or CRLF, as svn ends the lines of the files it compares; headers end at LF. The lines of
// a property section ("Property changes on: ...", with hunks of its own) are no changed lines.
DiffLineCounts countDiffLines(std::string_view output);

}  // namespace zol
