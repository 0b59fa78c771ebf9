// Whole reads and writes on a descriptor.
#include "files/file_descriptor.h"

#include <cerrno>

#include <poll.h>

namespace zol {

int readAll(int descriptor, std::string& content, std::size_t limit) {
    char buffer[65536];
    const std::size_t start = content.size();
    for (;;) {
        // One byte past the limit tells that there is more.
        const std::size_t room = limit - (content.size() - start);
        const ssize_t got = ::read(descriptor, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (static_cast<std::size_t>(got) > room) {
            content.append(buffer, room);
            return EFBIG;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

int writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            // A descriptor shared with others may be non-blocking (a pipe the user hands over):
            // wait until its reader makes room.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{descriptor, POLLOUT, 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return errno;
        }
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace zol
