// Modes and owners of the files the client writes for the user.
#include "support/user_file_modes.h"

#include "support/scoped_umask.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace vxtest {

void expectUserFileModes(const fs::path& folder, const std::function<int(const fs::path& target)>& write) {
    const uid_t user = unprivilegedUser();
    const gid_t group = unprivilegedGroup();
    const fs::path made = folder / "made.xml";
    const fs::path replaced = folder / "replaced.xml";
    for (const mode_t mask : {022, 077, 002}) {
        // The trace shows the mask in decimal: 022 appears as 18 and 077 as 63.
        SCOPED_TRACE(mask);
        const ScopedUmask scoped(mask);
        {
            // The block closes the stream, so the earlier text is on disk before the client
            // replaces the file.
            std::ofstream(replaced.string()) << "earlier";
        }
        // Set outright because the umask cuts the mode of a file just made. 0640 is none of the
        // modes a new file gets here, so a replacement that merely took the default mode shows.
        ASSERT_EQ(::chmod(replaced.c_str(), 0640), 0);
        ASSERT_EQ(::chown(replaced.c_str(), user, group), 0);
        for (const fs::path& target : {made, replaced}) ASSERT_EQ(write(target), 0) << target;
        struct stat status {};
        ASSERT_EQ(::stat(made.c_str(), &status), 0);
        // The three rounds expect 0644, 0600 and 0664.
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
        ASSERT_EQ(::stat(replaced.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        EXPECT_EQ(status.st_uid, user);
        EXPECT_EQ(status.st_gid, group);
        const std::string content = readFile(replaced);
        EXPECT_FALSE(content.empty());
        EXPECT_NE(content, "earlier");
        // The next round must find no such file, or it would test replacing instead of making.
        fs::remove(made);
    }
}

}  // namespace vxtest
