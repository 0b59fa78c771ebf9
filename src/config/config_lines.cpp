// Reading a line of the configuration file form, and writing a value.
#include "config/config_lines.h"

#include "system/text.h"


namespace zol {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Reads a value written in double quotes; false when the text is no complete quoted value
// followed by nothing but blanks or a comment.
bool readQuotedValue(std::string_view text, std::string& value) {
    if (text.empty() || text.front() != '"') return false;
    std::string unquoted;
    unquoted.reserve(text.size());
    std::size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            unquoted += text[i];
            continue;
        }
        const char escaped = text[++i];
        if (escaped == 'n') unquoted += '\n';
        else if (escaped == 'r') unquoted += '\r';
        else if (escaped == '"' || escaped == '\\') unquoted += escaped;
        else unquoted.append({'\\', escaped});
    }
    if (i == text.size()) return false;
    const std::string_view rest = trimmed(text.substr(i + 1));
    if (!rest.empty() && rest.front() != '#') return false;
    value = std::move(unquoted);
    return true;
}

bool needsQuotes(const std::string& value) {
    if (value.empty()) return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; };
    return value.find_first_of("#\n\r") != std::string::npos || value.front() == '"' || blank(value.front()) ||
           blank(value.back());
}

std::string quoted(const std::string& value) {
    std::string text = "\"";
    for (const char c : value) {
        if (c == '\n') text += "\\n";
        else if (c == '\r') text += "\\r";
        else if (c == '"' || c == '\\') text.append({'\\', c});
        else text += c;
    }
    return text + '"';
}

}  // namespace

ConfigLine readConfigLine(std::string_view line) {
    ConfigLine read;
    const std::size_t comment = line.find('#');
    const std::string_view text = trimmed(line.substr(0, comment));
    if (text.empty()) return read;
    // A section name holding '=' could never be written back (keys are saved fully dotted as
    // "key=value"), so such a line is a setting; blanks around a name are no part of it.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']' && text.find('=') == npos) {
        read.kind = ConfigLine::Kind::section;
        read.name = trimmed(text.substr(1, text.size() - 2));
        return read;
    }
    const std::size_t equals = text.find('=');
    if (equals == npos) {
        read.kind = ConfigLine::Kind::malformed;
        return read;
    }
    read.kind = ConfigLine::Kind::setting;
    // An empty key ("=v") is a key like any other: it must not cost the file's other settings.
    read.name = trimmed(text.substr(0, equals));
    // '=' lies before any '#', so it is the same '=' in the whole line.
    const std::size_t afterEquals = static_cast<std::size_t>(text.data() - line.data()) + equals + 1;
    if (readQuotedValue(trimmed(line.substr(afterEquals)), read.value)) return read;
    const std::string_view unquoted = trimmed(text.substr(equals + 1));
    read.value = unquoted;
    read.cut = comment != npos && !unquoted.empty() &&
               static_cast<std::size_t>(unquoted.data() - line.data()) + unquoted.size() == comment;
    return read;
}

std::string sectionPrefix(std::string_view name) {
    std::string prefix;
    prefix.reserve(name.size() + 1);
    prefix = name;
    if (!prefix.empty() && prefix.back() != '.') prefix += '.';
    return prefix;
}

std::string writtenValue(const std::string& value) { return needsQuotes(value) ? quoted(value) : value; }

}  // namespace zol
