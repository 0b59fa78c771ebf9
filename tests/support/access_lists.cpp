#include "support/access_lists.h"

#include <sys/xattr.h>

namespace vxtest {

namespace {

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::string storedAccessList(const std::vector<AccessEntry>& entries) {
    std::string stored;
    appendLittleEndian(stored, 2, 4);
    for (const AccessEntry& entry : entries) {
        appendLittleEndian(stored, entry.tag, 2);
        appendLittleEndian(stored, entry.permissions, 2);
        appendLittleEndian(stored, entry.id, 4);
    }
    return stored;
}

bool setAccessList(const boost::filesystem::path& path, const std::vector<AccessEntry>& entries) {
    const std::string stored = storedAccessList(entries);
    return ::setxattr(path.c_str(), "system.posix_acl_access", stored.data(), stored.size(), 0) == 0;
}

std::vector<AccessEntry> listWithUser(std::uint32_t writer, unsigned userPermissions, unsigned maskPermissions,
                                      unsigned ownerPermissions) {
    return {{AccessEntry::owner, ownerPermissions},
            {AccessEntry::user, userPermissions, writer},
            {AccessEntry::owning_group, 4},
            {AccessEntry::mask, maskPermissions},
            {AccessEntry::other, 0}};
}

std::vector<AccessEntry> listWithGroup(std::uint32_t writers, unsigned groupPermissions, unsigned maskPermissions,
                                       unsigned ownerPermissions) {
    return {{AccessEntry::owner, ownerPermissions},
            {AccessEntry::owning_group, 4},
            {AccessEntry::group, groupPermissions, writers},
            {AccessEntry::mask, maskPermissions},
            {AccessEntry::other, 0}};
}

}  // namespace vxtest
