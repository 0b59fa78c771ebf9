// Following the symbolic links at a path one by one.
#include "files/link_chain.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace zol {

namespace {

// As many links as the system follows in one lookup before it gives up (ELOOP).
constexpr std::size_t kMaxLinks = 40;

}  // namespace

LinkChain followLinkChain(const std::string& path) {
    LinkChain chain;
    chain.target = path;
    for (;;) {
        struct stat status {};
        if (::lstat(chain.target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return chain;
        if (chain.links.size() == kMaxLinks) {
            chain.complete = false;
            return chain;
        }
        boost::system::error_code error;
        const fs::path named = fs::read_symlink(chain.target, error);
        if (error) {
            chain.complete = false;
            return chain;
        }
        chain.links.push_back(chain.target);
        chain.target = named.is_absolute() ? named.string() : (fs::path(chain.target).parent_path() / named).string();
    }
}

std::optional<LinkChain> folderLinkLeadingNowhere(const std::string& path) {
    for (fs::path folder = fs::path(path).parent_path(); !folder.empty(); folder = folder.parent_path()) {
        struct stat status {};
        // A folder that is there (through its links) has everything above it there as well.
        if (::stat(folder.c_str(), &status) == 0) return std::nullopt;
        if (::lstat(folder.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return followLinkChain(folder.string());
        if (folder == folder.root_path()) break;
    }
    return std::nullopt;
}

}  // namespace zol
