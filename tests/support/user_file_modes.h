// The modes and owners a file the client writes for the user must get, checked the same way for
// every command that writes one.
#pragma once

#include <boost/filesystem/path.hpp>

#include <functional>

namespace vxtest {

// Under the umasks 022, 077 and 002, has `write` (which runs the client to write the file at the
// path it is given and returns its exit status) make a new file and replace one of mode 0640 that
// belongs to the unprivileged user, both in `folder`. The new file must get 0666 less the umask;
// the replaced one new content and its mode, owner and group.
void expectUserFileModes(const boost::filesystem::path& folder,
                         const std::function<int(const boost::filesystem::path& target)>& write);

}  // namespace vxtest
