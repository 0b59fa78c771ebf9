// Reading svn's diff and its summary: one pass over each answer, whatever it holds.
#include "repo/svn_diff.h"

#include "repo/repo_tool.h"
#include "system/error.h"
#include "xml/xml_parser.h"

#include <boost/regex.hpp>

#include <string>

namespace zol {
namespace {

// The answer a line at a time: up to a line feed, or inside a hunk up to LF, CR or CRLF.
class DiffLines {
public:
    explicit DiffLines(std::string_view text) : rest_(text) {}

    bool next(std::string_view& line, bool inHunk) {
        if (rest_.empty()) return false;
        const std::size_t end = rest_.find_first_of(inHunk ? std::string_view("\r\n") : std::string_view("\n"));
        if (end == std::string_view::npos) {
            line = rest_;
            rest_ = {};
            return true;
        }
        line = rest_.substr(0, end);
        const bool crlf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
        rest_.remove_prefix(end + (crlf ? 2 : 1));
        return true;
    }

private:
    std::string_view rest_;
};

// The two numbers of a hunk header, "@@ -a,b +c,d @@" of a file or "## -a,b +c,d ##" of a
// property: the lines it takes from the old and from the new text (1 where the count is left out).
bool hunkSizes(std::string_view line, bool property, std::int64_t& oldLines, std::int64_t& newLines) {
    static const boost::regex fileHunk(R"(^@@ -\d+(?:,(\d+))? \+\d+(?:,(\d+))? @@.*)");
    static const boost::regex propertyHunk(R"(^## -\d+(?:,(\d+))? \+\d+(?:,(\d+))? ##.*)");
    boost::match_results<std::string_view::const_iterator> match;
    if (!boost::regex_match(line.begin(), line.end(), match, property ? propertyHunk : fileHunk)) return false;
    oldLines = match[1].matched ? leadingNumber(match[1].str()) : 1;
    newLines = match[2].matched ? leadingNumber(match[2].str()) : 1;
    return true;
}

}  // namespace

std::int64_t countSummaryFiles(std::string_view xml) {
    const std::unique_ptr<XmlDocument> document = parseXmlText(xml);
    const XmlElement* root = document->root();
    if (!root || root->name() != "diff") throw ErrorBase("%s", "svn's summary of the changes is no diff document.");
    std::int64_t files = 0;
    for (const XmlElement& paths : root->children()) {
        if (paths.name() != "paths") continue;
        for (const XmlElement& path : paths.children()) {
            const XmlAttribute* kind = path.findAttribute("kind");
            if (path.name() == "path" && kind && kind->value() == "file") ++files;
        }
    }
    return files;
}

DiffLineCounts countDiffLines(std::string_view output) {
    DiffLineCounts counts;
    std::int64_t oldLeft = 0, newLeft = 0;
    bool inProperties = false;
    DiffLines lines(output);
    for (std::string_view line; lines.next(line, oldLeft > 0 || newLeft > 0);) {
        if (oldLeft > 0 || newLeft > 0) {
            const char kind = line.empty() ? ' ' : line.front();  // a blank context line may lose its space
            if (kind == '-') {
                --oldLeft;
                if (!inProperties) ++counts.deletions;
            } else if (kind == '+') {
                --newLeft;
                if (!inProperties) ++counts.insertions;
            } else if (kind == ' ') {
                --oldLeft;
                --newLeft;
            }  // "\ No newline at end of file" takes no line
            continue;
        }
        if (line.starts_with("Index: ")) inProperties = false;
        else if (line.starts_with("Property changes on: ")) inProperties = true;
        else hunkSizes(line, inProperties, oldLeft, newLeft);
    }
    return counts;
}

}  // namespace zol
