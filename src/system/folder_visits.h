// The folders a walk over a tree enters, and when: each real folder once, and plain folders
// before linked ones, so that a folder the walk can reach without a link is named by its own
// path whatever order the folders list their entries in.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

namespace zol {

class FolderVisits {
public:
    // A folder to enter, with a number the walk keeps with it (what it looks for there).
    struct Step {
        boost::filesystem::path folder;
        std::size_t mark = 0;
    };

    // Links may lead anywhere.
    FolderVisits() = default;
    // A link whose real folder is not below `root` is never followed.
    explicit FolderVisits(const boost::filesystem::path& root);

    // True the first time the real folder behind `folder` is entered in `pass` (a walk that
    // enters folders for several purposes, one per "**" of a pattern say, keeps them apart);
    // false after that, and for a folder whose status cannot be read.
    bool enter(const boost::filesystem::path& folder, std::size_t pass = 0);

    // True when the folder the walk met is a link: it waits for the next round (or is dropped
    // where it leads out of the root) and the walk goes on without it. False for a plain
    // folder, which the walk enters in this round.
    bool holdIfLinked(const Step& step);

    // The links held since the last call, in path order: the folders of the next round. Empty
    // when the walk is done.
    std::vector<Step> nextRound();

private:
    // A real folder and the pass it was entered in.
    struct Visit {
        dev_t device;
        ino_t inode;
        std::size_t pass;
        bool operator==(const Visit&) const = default;
    };
    struct VisitHash {
        std::size_t operator()(const Visit& visit) const;
    };

    bool confined_ = false;
    boost::filesystem::path root_;  // real, when confined; empty when it cannot be told
    std::unordered_set<Visit, VisitHash> visited_;
    std::vector<Step> held_;
};

}  // namespace zol
