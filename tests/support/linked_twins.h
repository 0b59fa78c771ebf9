// Folders that each have a link to them beside them, for tests of which path a walk names a
// folder by. A directory lists its entries in an order of its own (a hash of the name on ext4,
// the order of making on tmpfs), so the folders come in numbers and made in both orders.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace vxtest {

// Makes in `parent` the folders "real0" to "real<count-1>", each holding `files` (paths below
// it, each with `content`), and beside each a link "link<i>" to it; every other link is made
// before its folder. True when `parent` lists some link before the folder it leads to: where it
// does not, a test of that order would prove nothing.
bool makeLinkedTwins(const boost::filesystem::path& parent, int count, const std::vector<std::string>& files,
                     const std::string& content);

}  // namespace vxtest
