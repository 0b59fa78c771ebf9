// The syntax of one result entry of a push and the environment references of list-file lines.
#pragma once

#include "system/text.h"

#include <sys/types.h>

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

// "[folder] +path {metadata}", each part trimmed; the path "." is a metric instruction.
struct ResultEntry {
    std::string folder;
    bool attach = false;
    std::string path;
    std::string metadata;

    bool isMetricInstruction() const { return path == "."; }
};

// Empty when the text does not have the entry's form (an unclosed '{', two '{...}', ...).
std::optional<ResultEntry> parseResultEntry(const std::string& text);

// %NAME%, $NAME, $(NAME) and ${NAME}; the bare form takes no dots.
extern const char* const kEnvironmentReferencePattern;

// Replaces every reference (kEnvironmentReferencePattern) in the text by the variable's value (nothing when unset); a value
// that holds a reference is expanded by the next pass, three passes at most. False, and the
// text of no use, when it would grow longer than `maxLength`: a value that names itself many
// times multiplies its length with each pass.
bool expandVariables(std::string& text, std::size_t maxLength = std::string::npos);

// Which file a list file is, whatever name it is reached by.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// A list file as read: its text, read whole, so that a list naming further lists holds no file
// open meanwhile.
struct ListFile {
    enum class Outcome {
        read,
        skipped,     // the file is one the caller chose not to read again
        unreadable,  // not there, unreadable, no regular file or stream, or too large
    };
    Outcome outcome = Outcome::unreadable;
    // Of an unreadable file: nothing is at the path, else why it was not read, worded to follow
    // "because" ("it is a folder").
    bool missing = false;
    std::string reason;
    FileIdentity identity;  // of a file read or skipped
    std::string content;

    // The text whose lines are the entries: a byte-order mark before the first line is no part of it.
    std::string_view text() const { return withoutByteOrderMark(content); }
};

// Reads the list file at `path` as `cat` reads it; `skip` is asked with the file's identity before
// a byte of it is read. A FIFO waits for its writer and is read to its end; so is a pipe, socket
// or terminal the client was handed (`@/dev/stdin`, a shell's `@<(ls *.xml)`). A folder or any
// other kind is unreadable, its reason naming the kind ("it is a folder"), and so is a file larger
// than kMaxListFileBytes. A process out of file descriptors knows nothing of the file: that throws
// zol::ErrorBase, saying so.
inline constexpr std::size_t kMaxListFileBytes = std::size_t{256} << 20;
ListFile readListFile(const std::string& path, const std::function<bool(const FileIdentity&)>& skip = {});

// True for the lines of a list file that name no entry: blank ones and '#' comments.
bool namesNoEntry(std::string_view line);

// The longest entry a list-file line may expand to; far beyond any path the system takes.
inline constexpr std::size_t kMaxListedEntryLength = 65536;

// One line of a list file as the entry it names: trimmed, one pair of enclosing double quotes
// removed, references expanded. Empty for blank lines and '#' comments; none when the
// references expand it beyond kMaxListedEntryLength.
std::optional<std::string> listFileEntry(std::string_view line);

}  // namespace zol
