// Wildcard expansion of result-entry paths.
#include "push/file_glob.h"

#include "system/error.h"
#include "system/folder_visits.h"
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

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

// The walk of one pattern. "**" enters each real folder once for each "**" component, so a
// link loop ends. Linked folders, whichever component leads into them, wait until the plain
// tree is done, round by round in name order, so a folder reached both directly and through a
// link is named by its own path whatever order its parent lists them in. Each folder is read
// whole and closed before any folder below it is entered: a deep tree holds one open folder,
// not one per level, and no call stack grows with it.
class Walk {
public:
    Walk(Components components, std::vector<std::string>& out) : components_(std::move(components)), out_(out) {}

    void run(const fs::path& root) {
        for (std::vector<Step> round{{root, 0}}; !round.empty(); round = visits_.nextRound())
            walkFrom(std::move(round));
    }

private:
    // A folder to enter and the number of the component to match there.
    using Step = FolderVisits::Step;

    // Takes the steps in the given order, each one's own steps before the next.
    void walkFrom(std::vector<Step> steps) {
        std::reverse(steps.begin(), steps.end());
        std::vector<Step> next;
        while (!steps.empty()) {
            const Step step = std::move(steps.back());
            steps.pop_back();
            visit(step.folder, step.mark, next);
            steps.insert(steps.end(), std::make_move_iterator(next.rbegin()), std::make_move_iterator(next.rend()));
            next.clear();
        }
    }

    // Goes on in `folder` with the component `index`: in this round, or in a later one for a link.
    void continueIn(fs::path folder, std::size_t index, std::vector<Step>& next) {
        Step step{std::move(folder), index};
        if (!visits_.holdIfLinked(step)) next.push_back(std::move(step));
    }

    // Matches one component in `base`: appends the files found, and the folders to enter next
    // to `next`, in order.
    void visit(const fs::path& base, std::size_t index, std::vector<Step>& next) {
        if (index >= components_.size()) return;
        const std::string& component = components_[index];
        const bool last = index + 1 == components_.size();
        boost::system::error_code error;

        if (!hasWildcard(component)) {
            const fs::path candidate = base / component;
            const fs::file_status status = fs::status(candidate, error);
            if (error) return;
            if (last && fs::is_regular_file(status)) out_.push_back(candidate.string());
            if (!last && fs::is_directory(status)) continueIn(candidate, index + 1, next);
            return;
        }

        const bool anyFolders = component == "**";
        if (anyFolders && !visits_.enter(base, index)) return;
        // "**" also stands for no folder at all.
        if (anyFolders && !last) next.push_back({base, index + 1});

        fs::directory_iterator it(base, error), end;
        for (; !error && it != end; it.increment(error)) {
            const fs::path entry = it->path();
            if (!anyFolders && !wildcardMatch(entry.filename().string(), component)) continue;
            boost::system::error_code statusError;
            const fs::file_status status = fs::status(entry, statusError);
            if (statusError) continue;
            if (last && fs::is_regular_file(status)) out_.push_back(entry.string());
            if (!last && fs::is_directory(status)) continueIn(entry, anyFolders ? index : index + 1, next);
        }
        // A folder that cannot be read holds no match, but a process out of descriptors knows
        // nothing of what it holds.
        if (outOfDescriptors(error.value()))
            throw ErrorBase("Unable to read the folder \"%s\": %s", base.c_str(), std::strerror(error.value()));
    }

    const Components components_;
    std::vector<std::string>& out_;
    FolderVisits visits_;
};

// The files of the pattern, walked from the root of its absolute form.
void globFiles(const std::string& pattern, std::vector<std::string>& out) {
    const fs::path absolute = fs::path(absolutePath(pattern)).lexically_normal();
    Components components;
    for (const fs::path& piece : absolute.relative_path()) {
        if (!piece.empty() && piece != ".") components.push_back(piece.string());
    }
    Walk(std::move(components), out).run(absolute.root_path());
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
    const fs::path absolute = absolutePath(path);
    boost::system::error_code error;
    if (fs::is_regular_file(fs::status(absolute, error)) && !error) out.push_back(absolute.lexically_normal().string());
}

}  // namespace zol
