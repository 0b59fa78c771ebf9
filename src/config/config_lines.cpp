// Reading a line of the configuration file form, and changing the lines of some keys in a text.
#include "config/config_lines.h"

#include "system/text.h"

#include <algorithm>
#include <vector>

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

// A line of a changed key, by offsets into the text.
struct KeyLine {
    std::size_t begin;       // where the line begins
    std::size_t contentEnd;  // where it ends before its line end
    std::size_t next;        // where the next line begins
    std::size_t valueAt;     // where its value begins
};

// A changed key as the scan of the text finds it: its lines, and where a new line for it goes.
struct ChangedKey {
    const std::string* key;
    const std::optional<std::string>* value;
    std::vector<KeyLine> lines;
    std::size_t insertAt = 0;
    // The prefix of the section a new line goes into, whose block the scan may be in now.
    std::size_t prefixLength = 0;
    bool inScannedBlock = true;
    bool inFirstBlock = true;  // the settings before any section line
};

// A change to the text: the bytes [begin, end) replaced by `text`; an insertion when empty.
struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

bool isKeyOf(const std::string& key, const std::string& prefix, std::string_view name) {
    return key.size() == prefix.size() + name.size() && key.compare(0, prefix.size(), prefix) == 0 &&
           key.compare(prefix.size(), npos, name) == 0;
}

// A line of its own for a key the text does not have, in a section of that prefix length; nothing
// when the line would not read back as that key and value.
std::optional<std::string> newLine(const ChangedKey& changed) {
    const std::string name = changed.key->substr(changed.prefixLength);
    const std::string& value = **changed.value;
    std::string line = name + "=" + writtenValue(value);
    if (line.find('\n') != std::string::npos) return std::nullopt;  // a line break in the key: two lines
    const ConfigLine read = readConfigLine(line);
    if (read.kind != ConfigLine::Kind::setting || read.name != name || read.value != value) return std::nullopt;
    return line;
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
    const std::string_view written = trimmed(line.substr(afterEquals));
    read.valueAt = written.empty() ? afterEquals : static_cast<std::size_t>(written.data() - line.data());
    if (readQuotedValue(written, read.value)) return read;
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

std::optional<std::string> editConfigText(std::string_view text, const ConfigChanges& changes) {
    const std::string_view body = withoutByteOrderMark(text);
    const std::size_t start = text.size() - body.size();
    const std::size_t firstFeed = body.find('\n');
    const std::string lineEnd = firstFeed != npos && firstFeed > 0 && body[firstFeed - 1] == '\r' ? "\r\n" : "\n";

    std::vector<ChangedKey> keys;
    keys.reserve(changes.size());
    for (const auto& [key, value] : changes) keys.push_back({&key, &value, {}, start});
    std::string prefix;
    bool sawSection = false;
    bool firstBlockHasSettings = false;
    for (std::string_view rest = body, line; takeLine(rest, line);) {
        const auto begin = static_cast<std::size_t>(line.data() - text.data());
        const std::size_t next = text.size() - rest.size();
        const ConfigLine read = readConfigLine(line);
        if (read.kind == ConfigLine::Kind::section) {
            sawSection = true;
            prefix = sectionPrefix(read.name);
            for (ChangedKey& changed : keys) {
                // The last section of the longest prefix the key has takes its new line.
                changed.inScannedBlock = changed.value->has_value() && prefix.size() >= changed.prefixLength &&
                                         changed.key->compare(0, prefix.size(), prefix) == 0;
                if (!changed.inScannedBlock) continue;
                changed.prefixLength = prefix.size();
                changed.insertAt = next;
                changed.inFirstBlock = false;
            }
            continue;
        }
        if (read.kind != ConfigLine::Kind::setting) continue;
        firstBlockHasSettings = firstBlockHasSettings || !sawSection;
        const std::size_t contentEnd = begin + line.size() - (line.ends_with('\r') ? 1 : 0);
        for (ChangedKey& changed : keys) {
            if (changed.inScannedBlock) changed.insertAt = next;
            if (isKeyOf(*changed.key, prefix, read.name))
                changed.lines.push_back({begin, contentEnd, next, begin + read.valueAt});
        }
    }

    std::vector<Edit> edits;
    for (ChangedKey& changed : keys) {
        if (!changed.lines.empty()) {
            // Only the line the reader takes the value from is kept, with the new value, if any.
            const bool kept = changed.value->has_value();
            for (std::size_t i = 0; i + (kept ? 1 : 0) < changed.lines.size(); ++i)
                edits.push_back({changed.lines[i].begin, changed.lines[i].next, {}});
            if (!kept) continue;
            const KeyLine& last = changed.lines.back();
            edits.push_back({last.begin, last.contentEnd,
                             std::string(text.substr(last.begin, last.valueAt - last.begin)) +
                                 writtenValue(**changed.value)});
            continue;
        }
        if (!changed.value->has_value()) continue;
        // Before any section there are no settings: a file without sections takes the new key at
        // its end, one with sections at its start, where no section prefixes it.
        if (changed.inFirstBlock && !firstBlockHasSettings && !sawSection) changed.insertAt = text.size();
        std::optional<std::string> line = newLine(changed);
        if (!line) return std::nullopt;
        edits.push_back({changed.insertAt, changed.insertAt, std::move(*line)});
    }
    // Insertions at a place come before a change of the line that begins there, in key order.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.begin != b.begin ? a.begin < b.begin : a.end < b.end; });

    // A text whose last line has no line end keeps it so: a line added after it begins with one.
    const bool lastLineOpen = text.size() > start && text.back() != '\n';
    std::string edited;
    edited.reserve(text.size() + 64);
    // The reader passes over a byte-order mark at the text's start: a text without one that now
    // begins with those bytes (its first line removed, say) keeps them behind one more.
    const auto append = [&edited, start](std::string_view bytes) {
        if (start == 0 && edited.empty() && withoutByteOrderMark(bytes).size() != bytes.size()) edited += "\xEF\xBB\xBF";
        edited += bytes;
    };
    std::size_t copied = 0;
    for (const Edit& edit : edits) {
        append(text.substr(copied, edit.begin - copied));
        copied = edit.end;
        if (edit.end > edit.begin) {
            append(edit.text);
        } else if (lastLineOpen && edit.begin == text.size()) {
            if (edited.size() > start && edited.back() != '\n') edited += lineEnd;
            append(edit.text);
        } else {
            append(edit.text);
            edited += lineEnd;
        }
    }
    append(text.substr(copied));
    return edited;
}

}  // namespace zol
