// The one way the client reads a whole file that a user or another program wrote (its
// configuration, a list file, the user's .netrc): opened without blocking, a regular file only
// (streams too where the caller asks for them, as `cat` reads them), never more than a bound, and
// refused before a byte is read when its owner or mode is not to be trusted.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zol {

struct TrustedFileRules {
    // A file larger than this is not read.
    std::size_t maxBytes = 0;
    // False: a symbolic link at the path is not opened (it counts as no regular file).
    bool followLinks = true;
    // True: streams are read as well, to their end, under the same bound, as `cat` reads them.
    // A FIFO waits for a writer and is read until the writers that came are done. A path naming a
    // descriptor the process was given (/dev/stdin, /dev/fd/N, /proc/self/fd/N) that is a pipe,
    // socket or character device is read from that descriptor; one the process opened for itself
    // is refused. Any other kind (a folder, a device at a path of its own) is still no file to read.
    bool acceptStreams = false;
    // Asked with the status of the file found, before anything is read; a reason refuses it.
    std::function<std::optional<std::string>(const struct stat&)> distrust;
};

struct TrustedFile {
    enum class Outcome {
        read,
        missing,      // nothing at the path
        not_regular,  // a folder, FIFO or stream (unless accepted), device, socket, or a link not to follow
        refused,      // the rules' distrust gave a reason
        too_large,    // over maxBytes, also when it grew while it was read
        failed,       // it could not be opened or read
    };
    Outcome outcome = Outcome::failed;
    // The whole file when read.
    std::string content;
    // Of the file found (through a link when links are followed); all zero when missing.
    struct stat status {};
    // The system's error number of a missing or failed file.
    int error = 0;
    // The distrust reason of a refused file.
    std::string refusal;

    bool read() const { return outcome == Outcome::read; }
    // Why the file was not read, worded to follow "because" ("it is not a regular file").
    std::string reason(std::size_t maxBytes) const;
};

TrustedFile readTrustedFile(const std::string& path, const TrustedFileRules& rules);

// What kind of file the status is of, worded to follow "it is": "a folder", "a socket", ...
std::string fileKind(const struct stat& status);

}  // namespace zol
