#include "files/access_list.h"

#include "support/access_lists.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using vxtest::AccessEntry;

// The writers a list names are those its mask lets write; a list of a form not known may hold
// anyone.
TEST(AccessList, WritersAreTheEntriesTheMaskLetsWrite) {
    const struct {
        const char* name;
        std::string stored;
        std::vector<uid_t> users;
        std::vector<gid_t> groups;
        bool owningGroup;
        bool unreadable;
    } cases[] = {
        {"user_writes", vxtest::storedAccessList(vxtest::listWithUser(1001, 6)), {1001}, {}, false, false},
        {"user_reads", vxtest::storedAccessList(vxtest::listWithUser(1001, 4)), {}, {}, false, false},
        {"user_write_masked", vxtest::storedAccessList(vxtest::listWithUser(1001, 7, 5)), {}, {}, false, false},
        {"group_writes", vxtest::storedAccessList(vxtest::listWithGroup(300, 2)), {}, {300}, false, false},
        {"group_write_masked", vxtest::storedAccessList(vxtest::listWithGroup(300, 6, 4)), {}, {}, false, false},
        {"owning_group_writes",
         vxtest::storedAccessList({{AccessEntry::owner, 6}, {AccessEntry::owning_group, 6}, {AccessEntry::mask, 6},
                                   {AccessEntry::other, 4}}),
         {}, {}, true, false},
        // The owner's and everyone's rights are the mode bits, judged apart.
        {"owner_and_others_only",
         vxtest::storedAccessList({{AccessEntry::owner, 7}, {AccessEntry::owning_group, 4}, {AccessEntry::other, 6}}),
         {}, {}, false, false},
        {"several_writers",
         vxtest::storedAccessList({{AccessEntry::owner, 6}, {AccessEntry::user, 4, 7}, {AccessEntry::user, 6, 8},
                                   {AccessEntry::owning_group, 4}, {AccessEntry::group, 2, 9},
                                   {AccessEntry::mask, 6}, {AccessEntry::other, 0}}),
         {8}, {9}, false, false},
        {"empty", std::string(), {}, {}, false, true},
        {"other_version", std::string("\x01\0\0\0", 4), {}, {}, false, true},
        {"cut_entry", vxtest::storedAccessList(vxtest::listWithUser(1001, 6)).substr(0, 15), {}, {}, false, true},
        {"unknown_tag", vxtest::storedAccessList({{AccessEntry::owner, 6}, {static_cast<AccessEntry::Tag>(0x40), 6, 3}}),
         {}, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const zol::AccessListWriters writers = zol::parseAccessList(c.stored);
        EXPECT_EQ(writers.unreadable, c.unreadable);
        if (c.unreadable) continue;
        EXPECT_EQ(writers.users, c.users);
        EXPECT_EQ(writers.groups, c.groups);
        EXPECT_EQ(writers.owningGroup, c.owningGroup);
    }
}

TEST(AccessList, IsReadFromTheFileItself) {
    const vxtest::TempDir dir;
    const auto file = dir.write("config", "remote.space=s\n");
    EXPECT_FALSE(zol::accessListWriters(file.string(), true));  // only mode bits
    if (!vxtest::setAccessList(file, vxtest::listWithUser(4321, 6)))
        GTEST_SKIP() << "this file system keeps no access control lists: " << std::strerror(errno);
    const std::optional<zol::AccessListWriters> writers = zol::accessListWriters(file.string(), true);
    ASSERT_TRUE(writers);
    EXPECT_EQ(writers->users, std::vector<uid_t>{4321});
}

}  // namespace
