// Descendants of a process from the parent links in /proc, without allocation.
#include "process/descendants.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zol {
namespace {

// An array in memory mapped from the system, which grows by remapping: what a signal handler
// may use where it cannot allocate.
template <class T>
class MappedArray {
public:
    T* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

    // Room for at least `wanted` elements, keeping those there: false when the system gives no
    // more memory.
    bool reserve(std::size_t wanted) {
        if (wanted <= capacity_) return true;
        std::size_t grown = std::max<std::size_t>(capacity_ * 2, 4096);
        while (grown < wanted) grown *= 2;
        void* moved = data_ ? ::mremap(data_, capacity_ * sizeof(T), grown * sizeof(T), MREMAP_MAYMOVE)
                            : ::mmap(nullptr, grown * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (moved == MAP_FAILED) return false;
        data_ = static_cast<T*>(moved);
        capacity_ = grown;
        return true;
    }

private:
    T* data_ = nullptr;
    std::size_t capacity_ = 0;
};

// A process of the whole system, and whether the look has taken it as a descendant.
struct Seen {
    FoundProcess process;
    bool taken;
};

void decimal(char*& at, pid_t number) {
    char digits[16];
    int length = 0;
    for (pid_t left = number; left > 0 && length < 15; left /= 10) digits[length++] = static_cast<char>('0' + left % 10);
    while (length > 0) *at++ = digits[--length];
}

// The parent, start time and state of `pid` from /proc/<pid>/stat: "pid (name) state ppid ...",
// where the name may hold blanks and parentheses, so the fields are counted after the last ')'.
bool readStat(pid_t pid, FoundProcess& found) {
    char path[32] = "/proc/";
    char* at = path + 6;
    decimal(at, pid);
    for (const char c : "/stat") *at++ = c;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    ssize_t got;
    while ((got = ::read(fd, text, sizeof text - 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (got <= 0) return false;
    const char* end = text + got;
    const char* close = nullptr;
    for (const char* c = text; c < end; ++c)
        if (*c == ')') close = c;
    if (!close || close + 2 >= end) return false;
    // After ") ": the state is field 3, the parent field 4, the start time field 22.
    constexpr int kParent = 4, kStartTime = 22;
    const char state = close[2];
    unsigned long long fields[kStartTime + 1] = {};
    int field = 3;
    for (const char* c = close + 2; c < end && field <= kStartTime; ++c) {
        if (*c == ' ') {
            ++field;
        } else if (*c >= '0' && *c <= '9' && field <= kStartTime) {
            fields[field] = fields[field] * 10 + static_cast<unsigned>(*c - '0');
        }
    }
    if (field <= kStartTime) return false;
    found = FoundProcess{pid, static_cast<pid_t>(fields[kParent]), fields[kStartTime], state == 'Z' || state == 'X'};
    return true;
}

// Every process on the system, as one pass over /proc finds it.
std::size_t lookAtAll(MappedArray<Seen>& all) {
    std::size_t count = 0;
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return 0;
    alignas(8) char entries[4096];
    long got;
    while ((got = ::syscall(SYS_getdents64, proc, entries, sizeof entries)) > 0) {
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            pid_t pid = 0;
            const char* name = entry->d_name;
            for (; *name >= '0' && *name <= '9'; ++name) pid = pid * 10 + (*name - '0');
            if (*name != '\0' || pid <= 0 || !all.reserve(count + 1)) continue;
            Seen& seen = all.data()[count];
            seen.taken = false;
            if (readStat(pid, seen.process)) ++count;
        }
    }
    ::close(proc);
    return count;
}

}  // namespace

FoundProcesses findDescendants(pid_t ancestor, bool (*leaveOut)(pid_t)) {
    // Used only by the one thread that ends the run, or under it.
    static MappedArray<Seen> all;
    static MappedArray<FoundProcess> below;
    const int error = errno;
    const std::size_t count = lookAtAll(all);
    Seen* const first = all.data();
    Seen* const last = first + count;
    // Sorted by parent, the children of each process lie together: the tree is taken level by
    // level, each process at most once, in time that grows as n log n with the system's processes.
    const auto byParent = [](const Seen& a, const Seen& b) { return a.process.parent < b.process.parent; };
    std::sort(first, last, byParent);
    std::size_t taken = 0;
    const auto takeChildrenOf = [&](pid_t parent) {
        Seen key{};
        key.process.parent = parent;
        const auto range = std::equal_range(first, last, key, byParent);
        for (Seen* seen = range.first; seen != range.second; ++seen) {
            if (seen->taken || (leaveOut && leaveOut(seen->process.pid)) || !below.reserve(taken + 1)) continue;
            seen->taken = true;
            below.data()[taken++] = seen->process;
        }
    };
    takeChildrenOf(ancestor);
    for (std::size_t next = 0; next < taken; ++next) takeChildrenOf(below.data()[next].pid);
    errno = error;
    return FoundProcesses{below.data(), taken};
}

bool signalFound(const FoundProcess& process, int signal) {
    const int error = errno;
    // A process descriptor holds on to the one process: once it is open and the process behind
    // it is known to be the one found, the signal cannot reach another. Without descriptors (an
    // old kernel), the check is made just before the signal.
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
    bool sent = false;
    if (descriptor >= 0 || errno == ENOSYS) {
        FoundProcess now{};
        if (readStat(process.pid, now) && now.startTime == process.startTime)
            sent = descriptor >= 0 ? ::syscall(SYS_pidfd_send_signal, descriptor, signal, nullptr, 0) == 0
                                   : ::kill(process.pid, signal) == 0;
    }
    if (descriptor >= 0) ::close(descriptor);
    errno = error;
    return sent;
}

}  // namespace zol
