// The configuration file form, line by line: the one reading of a line, which the reader of the
// file, the save that changes only the lines of the keys it set and the warning about a value cut
// at '#' all share, and that save's editing of the file's text.
//
// The file holds "key=value" lines, optionally grouped under "[section]" headers (the keys then
// get "section." in front); '#' starts a comment. A value that would not read back unchanged (it
// holds '#' or a line break, or has blanks at an end) is written in double quotes with backslash
// escapes.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zol {

// One line as the reader takes it.
struct ConfigLine {
    enum class Kind {
        empty,      // blank, or a comment alone
        section,    // "[name]"
        setting,    // "key=value"
        malformed,  // anything else: the whole file is not read
    };
    Kind kind = Kind::empty;
    // A section's name, or a setting's key as the line gives it (without its section's prefix),
    // trimmed; a view into the line.
    std::string_view name;
    // A setting's value as it is read: unquoted, or the text before a comment, trimmed.
    std::string value;
    // Where a setting's value begins in the line (after the '=' and the blanks behind it): what
    // stands before it stays when a save gives the key a new value.
    std::size_t valueAt = 0;
    // A setting whose unquoted value ends at a '#' right behind it: the rest of what the user
    // wrote (the end of a password, say) is read as a comment.
    bool cut = false;
};

// Reads one line, given without its line feed (a carriage return before it is white space).
ConfigLine readConfigLine(std::string_view line);

// The prefix a section's keys get: its name and a '.', no second one when the name ends in one;
// nothing for an empty name.
std::string sectionPrefix(std::string_view name);

// A value as a line writes it: in double quotes where it would not read back unchanged.
std::string writtenValue(const std::string& value);

// What a save changes: each key its command set, with the new value, or removed (no value).
using ConfigChanges = std::map<std::string, std::optional<std::string>>;

// The file's text with only the lines of the changed keys changed, every other byte as it was
// (comments, blank lines, sections, line ends, a byte-order mark, a missing last line end):
// - a key set that the text has gets its last line's value replaced (the key as written, with the
//   blanks around its '=', stays) and loses its earlier lines;
// - a removed key loses all its lines;
// - a key set that the text does not have gets a line of its own where the reader reads it as
//   that key: after the last setting of the last section whose prefix it has, the longest prefix
//   first (so "[remote]" takes "remote.space" as "space"), else among the settings before the
//   first section, or at the text's end when it has no section.
// New lines take the text's line end ("\r\n" where its first line ends so). Nothing when a new
// key cannot be written as a line that reads back as that key (it holds '#', '=' or a line
// break, or has blanks at an end). `text` is one the reader reads whole.
std::optional<std::string> editConfigText(std::string_view text, const ConfigChanges& changes);

}  // namespace zol
