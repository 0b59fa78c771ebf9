// Reading a file's access control list from its extended attribute, without a library.
#include "files/access_list.h"

#include <cerrno>
#include <cstdint>

#include <sys/xattr.h>

namespace zol {

namespace {

constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kEntryBytes = 8;

// Entry tags and the write permission.
constexpr std::uint16_t kUserObject = 0x01, kUser = 0x02, kGroupObject = 0x04, kGroup = 0x08, kMask = 0x10,
                        kOther = 0x20;
constexpr std::uint16_t kWrite = 0x02;

// Far above any real list (the kernel keeps at most a few thousand entries).
constexpr std::size_t kMaxListBytes = std::size_t{1} << 20;

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

AccessListWriters parseAccessList(std::string_view stored) {
    AccessListWriters writers;
    if (stored.size() < kHeaderBytes || (stored.size() - kHeaderBytes) % kEntryBytes != 0 ||
        littleEndian(stored, 0, 4) != kVersion) {
        writers.unreadable = true;
        return writers;
    }
    // The mask bounds every entry of the group class; a list without one grants as written.
    std::uint16_t mask = 0xffff;
    for (std::size_t at = kHeaderBytes; at < stored.size(); at += kEntryBytes)
        if (littleEndian(stored, at, 2) == kMask) mask = static_cast<std::uint16_t>(littleEndian(stored, at + 2, 2));
    for (std::size_t at = kHeaderBytes; at < stored.size(); at += kEntryBytes) {
        const auto tag = static_cast<std::uint16_t>(littleEndian(stored, at, 2));
        const bool writes = (littleEndian(stored, at + 2, 2) & mask & kWrite) != 0;
        const std::uint32_t id = littleEndian(stored, at + 4, 4);
        switch (tag) {
            case kUser:
                if (writes) writers.users.push_back(static_cast<uid_t>(id));
                break;
            case kGroup:
                if (writes) writers.groups.push_back(static_cast<gid_t>(id));
                break;
            case kGroupObject:
                writers.owningGroup = writes;
                break;
            case kUserObject:
            case kMask:
            case kOther:  // the owner's and everyone's rights are the mode bits
                break;
            default:
                writers.unreadable = true;
        }
    }
    return writers;
}

std::optional<AccessListWriters> accessListWriters(const std::string& path, bool followLinks) {
    static const char* const kName = "system.posix_acl_access";
    const auto get = [&](void* buffer, std::size_t size) {
        return followLinks ? ::getxattr(path.c_str(), kName, buffer, size)
                           : ::lgetxattr(path.c_str(), kName, buffer, size);
    };
    std::string stored(256, '\0');
    ssize_t got = get(stored.data(), stored.size());
    // Grown between the two calls: asked again, up to a bound.
    while (got < 0 && errno == ERANGE) {
        const ssize_t needed = get(nullptr, 0);
        if (needed < 0 || static_cast<std::size_t>(needed) > kMaxListBytes) {
            AccessListWriters writers;
            writers.unreadable = true;
            return writers;
        }
        stored.resize(static_cast<std::size_t>(needed) + kEntryBytes);
        got = get(stored.data(), stored.size());
    }
    if (got < 0) {
        // No list, or no lists on this file system: the mode bits tell all.
        if (errno == ENODATA || errno == ENOTSUP || errno == ENOSYS || errno == ENOENT) return std::nullopt;
        AccessListWriters writers;
        writers.unreadable = true;
        return writers;
    }
    stored.resize(static_cast<std::size_t>(got));
    return parseAccessList(stored);
}

}  // namespace zol
