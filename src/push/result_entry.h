// The syntax of one result entry of a push and the environment references of list-file lines.
#pragma once

#include <optional>
#include <string>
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

// Replaces every reference in the text by the variable's value (nothing when unset); a value
// that holds a reference is expanded by the next pass, three passes at most.
void expandVariables(std::string& text, const std::string& pattern);

// The lines of a list file, read whole, so that a list naming further lists holds no file open
// meanwhile; a byte-order mark before the first line is no part of it. Empty when the file is
// not there, cannot be read, is no regular file (a FIFO never stalls the push) or is larger
// than kMaxListFileBytes. A process out of file descriptors knows nothing of the file: that
// throws zol::ErrorBase, saying so.
inline constexpr std::size_t kMaxListFileBytes = std::size_t{256} << 20;
std::optional<std::vector<std::string>> readListFile(const std::string& path);

// One line of a list file as the entry it names: trimmed, one pair of enclosing double quotes
// removed, references expanded. Empty for blank lines and '#' comments.
std::string listFileEntry(const std::string& line);

}  // namespace zol
