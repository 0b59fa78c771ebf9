// The list of held files and what a signal that ends the run does with them.
#include "files/own_file.h"

#include "system/error.h"
#include "system/exit_signal_lock.h"
#include "system/messages.h"
#include "system/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace zol {

struct HeldFile {
    std::string path;
    std::string note;  // empty: a signal removes the file; else it keeps it and prints this line
    HeldFile* previous = nullptr;
    HeldFile* next = nullptr;
};

namespace {

// Plain data, never destroyed, so a signal while the process exits still finds it.
HeldFile* gFiles = nullptr;

void writeLine(const std::string& text) {
    // Best effort: the output may be gone.
    const int out = messageDescriptor();
    if (::write(out, text.data(), text.size()) >= 0) (void)!::write(out, "\n", 1);
}

}  // namespace

void removeHeldFilesOnExit() {
    for (HeldFile* file = gFiles; file; file = file->next) {
        if (!file->note.empty()) writeLine(file->note);
        else if (::unlink(file->path.c_str()) != 0 && errno == EISDIR) ::rmdir(file->path.c_str());
    }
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
        const ExitSignalLock lock;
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

void OwnFile::hold(const std::string& path) {
    release();
    auto entry = std::make_unique<HeldFile>();
    entry->path = path;
    {
        const ExitSignalLock lock;
        linkNode(gFiles, entry.get());
    }
    entry_ = entry.release();
}

const std::string& OwnFile::path() const {
    static const std::string none;
    return entry_ ? entry_->path : none;
}

void OwnFile::keepOnSignal(const std::string& note) {
    if (!entry_) return;
    std::string text = note;  // made and freed outside the lock
    const ExitSignalLock lock;
    entry_->note.swap(text);
}

void OwnFile::removeOnSignal() { keepOnSignal(std::string()); }

void OwnFile::remove() {
    if (!entry_) return;
    int error = 0;
    {
        const ExitSignalLock lock;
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
        const ExitSignalLock lock;
        unlinkNode(gFiles, entry_);
    }
    delete std::exchange(entry_, nullptr);
}

}  // namespace zol
