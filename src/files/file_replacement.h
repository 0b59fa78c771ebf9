// New content for a file the user owns (a report copy, the configuration) that no reader, full
// disk or crash ever finds half written: it goes into a private file beside the target, which
// then takes the target's place.
#pragma once

#include <string>
#include <string_view>

namespace zol {

// What became of a replacement, for the caller to word.
struct FileReplacement {
    enum class Outcome {
        replaced,
        not_regular,    // a FIFO, device, folder or the like is there; it was never opened
        not_writable,   // a file this user may not write (the rename could replace it all the same)
        no_folder,      // the folder for the file is not there, or is no folder
        folder_locked,  // the folder takes no new file from this user
        failed,         // reading, writing or putting the new file in place failed
    };
    Outcome outcome = Outcome::replaced;
    // Why not, worded to follow "because"; empty when replaced.
    std::string reason;
    // A file was there before and still holds what it held.
    bool earlierKept = false;

    bool done() const { return outcome == Outcome::replaced; }
};

struct ReplaceOptions {
    // Replace the file a symbolic link leads to, also one that is not there yet; otherwise a link
    // at the path is replaced by a file.
    bool followLinks = true;
    // A new file gets mode 0600 instead of 0666 less the umask.
    bool privateWhenNew = false;
    // When the folder takes no new file, write into the existing file itself, which then is no
    // longer safe from a torn write.
    bool inPlaceWhenFolderLocked = false;
    // The file ends up readable and writable by its owner only, mode 0600, whether it is new,
    // replaced or written in place; written in place, it is made so before its content is.
    bool ownerOnly = false;
};

// Replaces what the file at `path` holds by `content`. A replaced file keeps its permissions and,
// where this user may give them, its owner and group; the temporary file is private until it
// takes the target's place, and removed when anything fails.
FileReplacement replaceFileContent(const std::string& path, std::string_view content, const ReplaceOptions& options);

// Copies the file at `source` over `target` in the same way (links followed, a new file made
// like any other the user's programs make, a file in a folder that takes no new file written in
// place). The source is never changed.
FileReplacement copyIntoFile(const std::string& source, const std::string& target);

}  // namespace zol
