// Following the links at a path one by one, as the system would, to judge each before writing.
#include "files/link_chain.h"

#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace {

TEST(LinkChain, EveryLinkInTurnAndWhereTheLastLeads) {
    const vxtest::TempDir dir;
    const fs::path base = dir.path();
    fs::create_directories(base / "a" / "b");
    fs::create_directories(base / "b");
    fs::create_symlink("../b/hop", base / "a" / "first");        // relative to the link's folder
    fs::create_symlink(base / "missing" / "file", base / "b" / "hop");  // absolute, to nothing yet
    const zol::LinkChain chain = zol::followLinkChain((base / "a" / "first").string());
    EXPECT_TRUE(chain.complete);
    EXPECT_EQ(chain.links, (std::vector<std::string>{(base / "a" / "first").string(),
                                                      (base / "a" / "../b/hop").string()}));
    EXPECT_EQ(chain.target, (base / "missing" / "file").string());

    const zol::LinkChain plain = zol::followLinkChain((base / "a" / "b").string());
    EXPECT_TRUE(plain.links.empty());
    EXPECT_EQ(plain.target, (base / "a" / "b").string());

    fs::create_symlink("loop", base / "loop");
    EXPECT_FALSE(zol::followLinkChain((base / "loop").string()).complete);
}

// A folder on the way that is a link leading nowhere (a dotfile collection not cloned yet) is
// found, the nearest first; folders that are there, or missing without a link, are none.
TEST(LinkChain, AFolderLinkLeadingNowhereIsFound) {
    const vxtest::TempDir dir;
    const fs::path base = dir.path();
    fs::create_directories(base / "config");
    fs::create_symlink("../dotfiles/app", base / "config" / "app");
    const std::optional<zol::LinkChain> broken = zol::folderLinkLeadingNowhere((base / "config/app/sub/file").string());
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->links, std::vector<std::string>{(base / "config" / "app").string()});
    EXPECT_EQ(broken->target, (base / "config" / "../dotfiles/app").string());

    EXPECT_FALSE(zol::folderLinkLeadingNowhere((base / "config/missing/file").string()));
    EXPECT_FALSE(zol::folderLinkLeadingNowhere((base / "config/file").string()));
    fs::create_directories(base / "dotfiles" / "app");
    EXPECT_FALSE(zol::folderLinkLeadingNowhere((base / "config/app/file").string()));
}

}  // namespace
