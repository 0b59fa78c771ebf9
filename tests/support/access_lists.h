// Access control lists for tests, written as the system keeps them (an extended attribute), so
// that no tool to set them is needed.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

struct AccessEntry {
    enum Tag : std::uint16_t { owner = 0x01, user = 0x02, owning_group = 0x04, group = 0x08, mask = 0x10, other = 0x20 };
    Tag tag;
    unsigned permissions;  // 4 read, 2 write, 1 search
    std::uint32_t id = 0xffffffff;  // of a named user or group
};

// The stored form: version 2, then each entry, little-endian.
std::string storedAccessList(const std::vector<AccessEntry>& entries);

// Gives the file or folder that list; false (with errno set) when its file system keeps none.
bool setAccessList(const boost::filesystem::path& path, const std::vector<AccessEntry>& entries);

// A list that gives the user `writer` (or the group `writers`) those rights as far as
// `maskPermissions` allow, beside the owner's, read for the owning group and nothing for others.
std::vector<AccessEntry> listWithUser(std::uint32_t writer, unsigned userPermissions, unsigned maskPermissions = 7,
                                      unsigned ownerPermissions = 6);
std::vector<AccessEntry> listWithGroup(std::uint32_t writers, unsigned groupPermissions, unsigned maskPermissions = 7,
                                       unsigned ownerPermissions = 6);

}  // namespace vxtest
