#include "system/folder_visits.h"

#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using Names = std::vector<std::string>;
using Links = std::vector<std::pair<std::string, std::string>>;  // link, its target

// A walk of "top" that enters folders as the visits allow, each folder's entries in name order
// and each held link in its round; it names the folders it enters, relative to "top".
Names walk(const fs::path& top, zol::FolderVisits& visits) {
    Names entered;
    std::function<void(const fs::path&)> enter = [&](const fs::path& folder) {
        if (!visits.enter(folder)) return;
        entered.push_back(folder.lexically_relative(top).string());
        std::vector<fs::path> entries{fs::directory_iterator(folder), fs::directory_iterator()};
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries)
            if (fs::is_directory(entry) && !visits.holdIfLinked({entry})) enter(entry);
    };
    for (std::vector<zol::FolderVisits::Step> round{{top}}; !round.empty(); round = visits.nextRound())
        for (const auto& step : round) enter(step.folder);
    return entered;
}

// Plain folders first, then links round by round; each real folder once, by the first path
// that reaches it in that order; confined to the top, a link out of it is never followed.
TEST(FolderVisits, PlainFoldersBeforeLinksEachFolderOnce) {
    const struct {
        const char* name;
        Names folders;  // below "top", or "out/..." beside it
        Links links;    // below "top"
        bool confined;
        Names expected;
    } cases[] = {
        {"a link listed before its folder", {"top/z"}, {{"a", "z"}}, false, {".", "z"}},
        {"a link to a folder further down", {"top/z/deep"}, {{"a", "z/deep"}}, true, {".", "z", "z/deep"}},
        {"a link to a later sibling", {"top/b/c", "top/d"}, {{"b/l", "../d"}}, false, {".", "b", "b/c", "d"}},
        {"a link out of the top", {"out/x"}, {{"l", "../out"}}, false, {".", "l", "l/x"}},
        {"a link out of the top, confined", {"out/x"}, {{"l", "../out"}}, true, {"."}},
        {"two links to one folder", {"out"}, {{"l2", "../out"}, {"l1", "../out"}}, false, {".", "l1"}},
        {"a link below a link", {"out/x", "out2"}, {{"l", "../out"}, {"../out/x/m", "../../out2"}}, false,
         {".", "l", "l/x", "l/x/m"}},
        {"a loop", {"top/z"}, {{"z/up", ".."}}, false, {".", "z"}},
        {"a loop, confined", {"top/z"}, {{"z/up", ".."}, {"z/self", "."}}, true, {".", "z"}},
        {"a dangling link", {"top/z"}, {{"gone", "nowhere"}}, true, {".", "z"}},
    };
    for (const auto& c : cases) {
        vxtest::TempDir dir;
        const fs::path top = dir.path() / "top";
        fs::create_directories(top);
        for (const std::string& folder : c.folders) fs::create_directories(dir.path() / folder);
        for (const auto& [link, target] : c.links) fs::create_symlink(target, top / link);
        zol::FolderVisits open, confined(top);
        EXPECT_EQ(walk(top, c.confined ? confined : open), c.expected) << c.name;
    }
}

// A folder is entered once in each pass, by whatever path; what cannot be read is never entered.
TEST(FolderVisits, EachPassEntersAFolderOnce) {
    vxtest::TempDir dir;
    fs::create_directories(dir.path() / "z");
    fs::create_symlink("z", dir.path() / "link");
    zol::FolderVisits visits;
    EXPECT_TRUE(visits.enter(dir.path() / "z"));
    EXPECT_FALSE(visits.enter(dir.path() / "link"));
    EXPECT_FALSE(visits.enter(dir.path() / "z/."));
    EXPECT_TRUE(visits.enter(dir.path() / "link", 1));
    EXPECT_FALSE(visits.enter(dir.path() / "z", 1));
    EXPECT_FALSE(visits.enter(dir.path() / "missing"));
    EXPECT_TRUE(visits.nextRound().empty());
}

// Held links come back once, in path order with their marks, for the round after.
TEST(FolderVisits, HeldLinksMakeTheNextRound) {
    vxtest::TempDir dir;
    fs::create_directories(dir.path() / "z");
    for (const char* link : {"b", "a"}) fs::create_symlink("z", dir.path() / link);
    zol::FolderVisits visits;
    EXPECT_FALSE(visits.holdIfLinked({dir.path() / "z", 7}));
    EXPECT_TRUE(visits.holdIfLinked({dir.path() / "b", 1}));
    EXPECT_TRUE(visits.holdIfLinked({dir.path() / "a", 2}));
    EXPECT_TRUE(visits.holdIfLinked({dir.path() / "a", 1}));
    std::vector<std::pair<std::string, std::size_t>> round;
    for (const auto& step : visits.nextRound()) round.emplace_back(step.folder.filename().string(), step.mark);
    EXPECT_EQ(round, (std::vector<std::pair<std::string, std::size_t>>{{"a", 1}, {"a", 2}, {"b", 1}}));
    EXPECT_TRUE(visits.nextRound().empty());
}

}  // namespace
