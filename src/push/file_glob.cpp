// Wildcard expansion of result-entry paths.
#include "push/file_glob.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <string_view>

namespace fs = boost::filesystem;

namespace zol {
namespace {

bool hasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

using Components = std::vector<std::string>;

// True when the name matches the wildcard component ('*' any text, '?' one character, every
// other character itself). On a mismatch it goes back only to the last '*', so the work stays
// within name length times component length; a regular expression of ".*" pieces backtracks
// through every split of the name and gives up with an error on a component like "**********x".
bool wildcardMatch(std::string_view name, std::string_view component) {
    std::size_t n = 0, c = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (c < component.size() && component[c] == '*') {
            star = c++;
            resume = n;
        } else if (c < component.size() && (component[c] == '?' || component[c] == name[n])) {
            ++n;
            ++c;
        } else if (star != std::string_view::npos) {
            c = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (c < component.size() && component[c] == '*') ++c;
    return c == component.size();
}

void walk(const fs::path& base, const Components& components, std::size_t index,
          std::vector<std::string>& out) {
    if (index >= components.size()) return;
    const std::string& component = components[index];
    const bool last = index + 1 == components.size();
    boost::system::error_code error;

    if (!hasWildcard(component)) {
        const fs::path candidate = base / component;
        const fs::file_status status = fs::status(candidate, error);
        if (error) return;
        if (last && fs::is_regular_file(status)) out.push_back(candidate.string());
        if (!last && fs::is_directory(status)) walk(candidate, components, index + 1, out);
        return;
    }

    const bool anyFolders = component == "**";
    // "**" also stands for no folder at all.
    if (anyFolders && !last) walk(base, components, index + 1, out);

    fs::directory_iterator it(base, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::path entry = it->path();
        if (!anyFolders && !wildcardMatch(entry.filename().string(), component)) continue;
        boost::system::error_code statusError;
        const fs::file_status status = fs::status(entry, statusError);
        if (statusError) continue;
        if (last && fs::is_regular_file(status)) out.push_back(entry.string());
        if (last || !fs::is_directory(status)) continue;
        if (anyFolders) {
            // Linked folders are not entered by "**": a link to an ancestor would never end.
            if (!fs::is_symlink(fs::symlink_status(entry, statusError)))
                walk(entry, components, index, out);
        } else {
            walk(entry, components, index + 1, out);
        }
    }
}

// The files of the pattern, walked from the root of its absolute form.
void globFiles(const std::string& pattern, std::vector<std::string>& out) {
    const fs::path absolute = fs::absolute(pattern).lexically_normal();
    Components components;
    for (const fs::path& piece : absolute.relative_path()) {
        if (!piece.empty() && piece != ".") components.push_back(piece.string());
    }
    walk(absolute.root_path(), components, 0, out);
}

}  // namespace

void expandFileEntry(const std::string& path, std::vector<std::string>& out) {
    if (hasWildcard(path)) {
        std::vector<std::string> found;
        globFiles(path, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        out.insert(out.end(), found.begin(), found.end());
        return;
    }
    boost::system::error_code error;
    if (fs::is_regular_file(fs::status(path, error)) && !error)
        out.push_back(fs::absolute(path).lexically_normal().string());
}

}  // namespace zol
