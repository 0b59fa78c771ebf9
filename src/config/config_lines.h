// The configuration file form, line by line: the one reading of a line, which the reader of the
// file and the warning about a value cut at '#' share.
//
// The file holds "key=value" lines, optionally grouped under "[section]" headers (the keys then
// get "section." in front); '#' starts a comment. A value that would not read back unchanged (it
// holds '#' or a line break, or has blanks at an end) is written in double quotes with backslash
// escapes.
#pragma once

#include <cstddef>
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

}  // namespace zol
