// The symbolic links a path leads through to the file it names, for judging each of them before
// anything is written there. The file itself is still reached through the system's own lookup.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zol {

struct LinkChain {
    // Each link in turn, from the path itself, as named (a relative target is taken from the folder
    // of the link that names it). Empty when the path is no link.
    std::vector<std::string> links;
    // Where the last link leads (the path itself when it is no link); it may not be there.
    std::string target;
    // False when the chain is longer than the system follows (a loop).
    bool complete = true;
};

LinkChain followLinkChain(const std::string& path);

// The folder nearest to `path` on its way (its own folder, or one above) that is a symbolic link
// leading nowhere, such as a link into a collection of dotfiles not set up yet: that link's chain.
// Nothing when the folders on the way are there, or missing without a link.
std::optional<LinkChain> folderLinkLeadingNowhere(const std::string& path);

}  // namespace zol
