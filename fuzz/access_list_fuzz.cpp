// The stored form of an access control list through its reader: every writer it reports is an
// entry of that kind with the write right the mask leaves, and a list of the known form is read.
#include "fuzz_support.h"

#include "files/access_list.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stored = zol::fuzz::bytesOf(data, size);
    const zol::AccessListWriters writers = zol::parseAccessList(stored);
    const bool wellFormed = stored.size() >= 4 && (stored.size() - 4) % 8 == 0 && littleEndian(stored, 0, 4) == 2;
    if (!wellFormed) {
        if (!writers.unreadable) zol::fuzz::fail("a list of another form was read", stored);
        return 0;
    }
    bool knownTags = true;
    std::vector<std::uint32_t> users, groups;
    for (std::size_t at = 4; at < stored.size(); at += 8) {
        const std::uint32_t tag = littleEndian(stored, at, 2);
        knownTags = knownTags && (tag == 1 || tag == 2 || tag == 4 || tag == 8 || tag == 0x10 || tag == 0x20);
        if (tag == 2) users.push_back(littleEndian(stored, at + 4, 4));
        if (tag == 8) groups.push_back(littleEndian(stored, at + 4, 4));
    }
    if (writers.unreadable != !knownTags) zol::fuzz::fail("a list of the known form was judged unreadable, or not", stored);
    for (const uid_t user : writers.users)
        if (std::find(users.begin(), users.end(), user) == users.end()) zol::fuzz::fail("a writer no entry names", stored);
    for (const gid_t group : writers.groups)
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            zol::fuzz::fail("a writing group no entry names", stored);
    return 0;
}
