// Ending the run on a signal without leaving files or children behind.
#include "system/exit_cleanup.h"

#include "system/error.h"
#include "system/paths.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zol {

struct HeldFile {
    std::string path;
    std::string note;  // empty: a signal removes the file; else it keeps it and prints this line
    HeldFile* previous = nullptr;
    HeldFile* next = nullptr;
};

struct HeldChild {
    pid_t pid = -1;
    bool ownGroup = false;
    HeldChild* previous = nullptr;
    HeldChild* next = nullptr;
};

namespace {

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t exitSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kExitSignals) sigaddset(&set, signal);
    return set;
}

// Plain data set up before main runs and never destroyed, so a signal while the process exits
// still finds it.
const sigset_t gExitSignals = exitSignalSet();
sigset_t gUnblockForExec = gExitSignals;
std::atomic_flag gBusy = ATOMIC_FLAG_INIT;
HeldFile* gFiles = nullptr;
HeldChild* gChildren = nullptr;
pid_t gOwner = -1;
pthread_t gMainThread;
// How a signal that another thread handed over to the main thread was sent.
std::atomic<int> gHandedOverCode{SI_USER};

// Held while the lists change. The exit signals wait in this thread meanwhile, and nothing done
// under it allocates or takes another lock, so the handler, waiting for it on the main thread,
// never waits for something the code it interrupted holds.
class ListLock {
public:
    ListLock() {
        ::pthread_sigmask(SIG_BLOCK, &gExitSignals, &saved_);
        while (gBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~ListLock() {
        gBusy.clear(std::memory_order_release);
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    sigset_t saved_;
};

template <class Node>
void linkNode(Node*& head, Node* node) {
    node->previous = nullptr;
    node->next = head;
    if (head) head->previous = node;
    head = node;
}

template <class Node>
void unlinkNode(Node*& head, Node* node) {
    (node->previous ? node->previous->next : head) = node->next;
    if (node->next) node->next->previous = node->previous;
}

void writeLine(const std::string& text) {
    // Best effort: standard output may be gone.
    if (::write(STDOUT_FILENO, text.data(), text.size()) >= 0) (void)!::write(STDOUT_FILENO, "\n", 1);
}

// Async-signal-safe from here to the end of the handler.
void onExitSignal(int signal, siginfo_t* info, void*) {
    if (::getpid() != gOwner) {
        // A child between fork and exec ends as it would have without the client's handler.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(signal, &standard, nullptr);
        ::raise(signal);  // pending until unblocked: it is blocked while this handler runs
        sigset_t own;
        sigemptyset(&own);
        sigaddset(&own, signal);
        ::sigprocmask(SIG_UNBLOCK, &own, nullptr);
        ::_exit(128 + signal);
    }
    if (!::pthread_equal(::pthread_self(), gMainThread)) {
        const int error = errno;  // the interrupted code goes on
        gHandedOverCode.store(info->si_code);
        ::pthread_kill(gMainThread, signal);
        errno = error;
        return;
    }
    const int code = info->si_code == SI_TKILL && info->si_pid == gOwner ? gHandedOverCode.load() : info->si_code;
    // Never given back: the run ends here.
    while (gBusy.test_and_set(std::memory_order_acquire)) ::sched_yield();
    for (HeldChild* child = gChildren; child; child = child->next) {
        if (child->ownGroup) {
            if (::kill(-child->pid, signal) != 0) ::kill(child->pid, signal);
        } else if (code != SI_KERNEL) {
            // The terminal signals the client's whole group, the child included.
            ::kill(child->pid, signal);
        }
    }
    // A child may still write its files; it ends before they are removed.
    for (HeldChild* child = gChildren; child; child = child->next) {
        int status = 0;
        while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    for (HeldFile* file = gFiles; file; file = file->next) {
        if (!file->note.empty()) writeLine(file->note);
        else if (::unlink(file->path.c_str()) != 0 && errno == EISDIR) ::rmdir(file->path.c_str());
    }
    ::_exit(128 + signal);
}

}  // namespace

void installExitSignals() {
    gOwner = ::getpid();
    gMainThread = ::pthread_self();
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
    struct sigaction handler {};
    handler.sa_sigaction = onExitSignal;
    handler.sa_flags = SA_SIGINFO | SA_RESTART;
    handler.sa_mask = gExitSignals;
    for (const int signal : kExitSignals) {
        if (sigismember(&blocked, signal) == 1) sigdelset(&gUnblockForExec, signal);
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &handler, nullptr);
    }
}

void restoreSignalsForExec() {
    ::signal(SIGPIPE, SIG_DFL);
    ::sigprocmask(SIG_UNBLOCK, &gUnblockForExec, nullptr);
}

OwnFile::OwnFile(OwnFile&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}

OwnFile& OwnFile::operator=(OwnFile&& other) noexcept {
    if (this != &other) {
        release();
        entry_ = std::exchange(other.entry_, nullptr);
    }
    return *this;
}

int OwnFile::create(const std::string& path) {
    const int descriptor = tryCreate(path);
    if (descriptor < 0) throw ErrorBase("Cannot create \"%s\": %s", path.c_str(), std::strerror(errno));
    return descriptor;
}

int OwnFile::tryCreate(const std::string& path) {
    release();
    auto entry = std::make_unique<HeldFile>();
    entry->path = path;
    const std::string extension = pathExtension(path);
    std::string unique = path.substr(0, path.size() - extension.size()) + ".XXXXXX" + extension;
    int descriptor = -1;
    int error = 0;
    {
        const ListLock lock;
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Whatever has the name stays: it may be the live file of another client whose process
        // id is ours, in another container sharing the folder.
        if (descriptor < 0 && errno == EEXIST) {
            descriptor = ::mkostemps(unique.data(), static_cast<int>(extension.size()), O_CLOEXEC);
            if (descriptor >= 0) entry->path.swap(unique);
        }
        error = errno;
        if (descriptor >= 0) linkNode(gFiles, entry.get());
    }
    if (descriptor < 0) {
        errno = error;
        return -1;
    }
    entry_ = entry.release();
    return descriptor;
}

const std::string& OwnFile::path() const {
    static const std::string none;
    return entry_ ? entry_->path : none;
}

void OwnFile::keepOnSignal(const std::string& note) {
    if (!entry_) return;
    std::string text = note;  // made and freed outside the lock
    const ListLock lock;
    entry_->note.swap(text);
}

void OwnFile::removeOnSignal() { keepOnSignal(std::string()); }

void OwnFile::remove() {
    if (!entry_) return;
    int error = 0;
    {
        const ListLock lock;
        if (std::remove(entry_->path.c_str()) != 0 && errno != ENOENT) error = errno;
        unlinkNode(gFiles, entry_);
    }
    const std::unique_ptr<HeldFile> gone(std::exchange(entry_, nullptr));
    if (error != 0) throw ErrorBase("Cannot remove \"%s\": %s", gone->path.c_str(), std::strerror(error));
}

void OwnFile::discard() noexcept {
    try {
        remove();
    } catch (...) {
    }
}

void OwnFile::release() noexcept {
    if (!entry_) return;
    {
        const ListLock lock;
        unlinkNode(gFiles, entry_);
    }
    delete std::exchange(entry_, nullptr);
}

pid_t OwnChild::start(const std::function<pid_t()>& fork, bool ownGroup) {
    release();
    auto entry = std::make_unique<HeldChild>();
    entry->ownGroup = ownGroup;
    sigset_t saved;
    ::pthread_sigmask(SIG_BLOCK, &gExitSignals, &saved);
    const pid_t pid = fork();
    if (pid > 0) {
        entry->pid = pid;
        {
            const ListLock lock;
            linkNode(gChildren, entry.get());
        }
        entry_ = entry.release();
    }
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return pid;
}

void OwnChild::release() noexcept {
    if (!entry_) return;
    {
        const ListLock lock;
        unlinkNode(gChildren, entry_);
    }
    delete std::exchange(entry_, nullptr);
}

}  // namespace zol
