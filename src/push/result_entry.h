// The syntax of one result entry of a push and the environment references of list-file lines.
#pragma once

#include <optional>
#include <string>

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

// One line of a list file as the entry it names: trimmed, one pair of enclosing double quotes
// removed, references expanded. Empty for blank lines and '#' comments.
std::string listFileEntry(const std::string& line);

}  // namespace zol
