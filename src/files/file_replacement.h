// New content for a file the user owns (a report copy, the configuration). Where a private file
// beside it, renamed over it, keeps everything the user sees of the file, no reader, full disk or
// crash ever finds it half written; everywhere else the file itself is written, as `cp` does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zol {

// What became of a replacement, for the caller to word.
struct FileReplacement {
    enum class Outcome {
        replaced,
        not_regular,    // a folder or socket is there, or a FIFO that no process reads
        not_writable,   // a file this user may not write (the rename could replace it all the same)
        no_folder,      // the folder for the file is not there, or is no folder
        folder_locked,  // the folder takes no new file from this user, and no file is there to write into
        failed,         // reading, writing or putting the new file in place failed
    };
    Outcome outcome = Outcome::replaced;
    // Why not, worded to follow "because"; empty when replaced.
    std::string reason;
    // A file was there before and still holds what it held.
    bool earlierKept = false;
    // A file was there before and was being written in place when the writing failed: what it
    // held is gone.
    bool earlierLost = false;
    // No file was there before: the one made for the new content was written in part and is
    // removed again, or, when that failed, stays at this path.
    bool partRemoved = false;
    std::string partLeftIn;

    bool done() const { return outcome == Outcome::replaced; }
    // What the failure did to the file that was there, worded to follow the reason:
    // "; the file there is unchanged", "; the earlier content of that file is lost", "; the part
    // written is removed again", or nothing.
    std::string aftermath() const;
};

struct ReplaceOptions {
    // A symbolic link at the path: the file it leads to is written in place, made when it is not
    // there yet, the system following the link under its own rules. Otherwise the link is
    // replaced by a file.
    bool followLinks = true;
    // A new file gets mode 0600 instead of 0666 less the umask.
    bool privateWhenNew = false;
    // The file ends with mode 0600, whether made, replaced or written in place: only its owner
    // may read and write it. Written in place, it is made so before its content is.
    bool ownerOnly = false;
    // Called once the new content is whole at the path, with the exit signals still held back:
    // a signal that comes meanwhile ends the run only after it, so what it changes (such as a
    // copy that need not be kept any longer) holds for that end too.
    std::function<void()> whenWhole;
};

// Replaces what the file at `path` holds by `content`.
//
// The file is replaced through a private temporary file beside it and a rename only when that
// keeps the file as the user made it: a regular file, no link at the path, one name, no extended
// attributes (such as an access ACL), and an owner, group and mode this user can give the new
// file. Any other file (a link's target, a file with more names or an ACL, another user's file, a
// FIFO or device) is written in place: opened through the system's own path lookup, emptied,
// written and flushed. So is a file whose folder takes no new file or whose rename is refused. A
// file emptied in place is written with the exit signals held back; a file made for the new
// content is removed again when writing it fails or a signal ends the run. A path that names one
// of this process's own open descriptors (descriptorNamed: /dev/stdout, /dev/fd/N, ...) is
// written through that descriptor at its current position, as a redirection of the shell left
// it, when the process was started with it open. A temporary file is removed when anything fails,
// and by a signal that ends the run.
FileReplacement replaceFileContent(const std::string& path, std::string_view content, const ReplaceOptions& options);

// Whether `path` names the client's own standard output: /dev/stdout, /dev/fd/1,
// /proc/self/fd/1, or another name of the file or pipe it goes to.
bool namesStandardOutput(const std::string& path);

// Copies the file at `source` over `target` in the same way (links followed, a new file made like
// any other the user's programs make), calling `whenWhole` as ReplaceOptions says. The source is
// never changed.
FileReplacement copyIntoFile(const std::string& source, const std::string& target,
                             std::function<void()> whenWhole = {});

}  // namespace zol
