// Descendants of a process from the parent links in /proc, without allocation.
#include "process/descendants.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zol {
namespace {

// Every process on the system, as the look found it.
constexpr std::size_t kMaxProcesses = 32768;

struct Seen {
    pid_t pid;
    pid_t parent;
    bool ended;
    bool taken;  // found to be a descendant
};

// The ids taken as descendants so far, for a lookup in constant time: open addressing over twice
// as many slots as there can be descendants, 0 marking a free slot.
class TakenIds {
public:
    void clear() {
        for (pid_t& slot : slots_) slot = 0;
    }
    void add(pid_t pid) {
        std::size_t at = slotOf(pid);
        while (slots_[at] != 0) at = (at + 1) % kSlots;
        slots_[at] = pid;
    }
    bool has(pid_t pid) const {
        for (std::size_t at = slotOf(pid); slots_[at] != 0; at = (at + 1) % kSlots)
            if (slots_[at] == pid) return true;
        return false;
    }

private:
    static constexpr std::size_t kSlots = 2 * kMaxDescendants;
    static std::size_t slotOf(pid_t pid) { return static_cast<std::size_t>(pid) * 2654435761u % kSlots; }
    pid_t slots_[kSlots];
};

// The parent and state of `pid` from /proc/<pid>/stat: "pid (name) state ppid ...", where the
// name may hold blanks and parentheses, so the fields are read after the last ')'.
bool readStat(pid_t pid, Seen& seen) {
    char path[32] = "/proc/";
    char digits[16];
    int length = 0;
    for (pid_t left = pid; left > 0 && length < 15; left /= 10) digits[length++] = static_cast<char>('0' + left % 10);
    int at = 6;
    while (length > 0) path[at++] = digits[--length];
    const char tail[] = "/stat";
    for (const char c : tail) path[at++] = c;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    ssize_t got;
    while ((got = ::read(fd, text, sizeof text - 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (got <= 0) return false;
    int close = -1;
    for (int i = 0; i < got; ++i)
        if (text[i] == ')') close = i;
    if (close < 0 || close + 4 >= got) return false;
    const char state = text[close + 2];
    pid_t parent = 0;
    for (int i = close + 4; i < got && text[i] >= '0' && text[i] <= '9'; ++i) parent = parent * 10 + (text[i] - '0');
    seen = Seen{pid, parent, state == 'Z' || state == 'X', false};
    return true;
}

}  // namespace

std::size_t findDescendants(pid_t ancestor, pid_t* found, std::size_t capacity, pid_t* zombies,
                            std::size_t* zombieCount) {
    static Seen all[kMaxProcesses];  // used only by the one thread that ends the run, or under it
    std::size_t count = 0;
    const int error = errno;
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc >= 0) {
        alignas(8) char entries[4096];
        long got;
        while ((got = ::syscall(SYS_getdents64, proc, entries, sizeof entries)) > 0) {
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                pid_t pid = 0;
                const char* name = entry->d_name;
                for (; *name >= '0' && *name <= '9'; ++name) pid = pid * 10 + (*name - '0');
                if (*name != '\0' || pid <= 0 || count == kMaxProcesses) continue;
                if (readStat(pid, all[count])) ++count;
            }
        }
        ::close(proc);
    }
    // A process is a descendant when its parent is the ancestor or a descendant: taken in
    // passes over all until a pass takes none, which the depth of the tree bounds. Children
    // mostly come after their parents in /proc, so one or two passes usually do.
    static TakenIds takenIds;
    takenIds.clear();
    std::size_t takenCount = 0;
    for (bool grew = true; grew && takenCount < kMaxDescendants;) {
        grew = false;
        for (std::size_t i = 0; i < count && takenCount < kMaxDescendants; ++i) {
            Seen& seen = all[i];
            if (seen.taken || (seen.parent != ancestor && !takenIds.has(seen.parent))) continue;
            seen.taken = true;
            takenIds.add(seen.pid);
            ++takenCount;
            grew = true;
        }
    }
    std::size_t living = 0, ended = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Seen& seen = all[i];
        if (!seen.taken) continue;
        if (!seen.ended && living < capacity) found[living++] = seen.pid;
        if (seen.ended && zombies && ended < capacity) zombies[ended++] = seen.pid;
    }
    if (zombieCount) *zombieCount = ended;
    errno = error;
    return living;
}

}  // namespace zol
