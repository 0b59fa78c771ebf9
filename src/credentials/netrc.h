// The grammar of a .netrc file: its words, and the entry it holds for one host.
#pragma once

#include "credentials/user_password.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zol {

// The entry of a .netrc text for the host: the first entry whose "machine" begins a line and
// names exactly that host on it, its port included ("h:8080" is another machine than "h").
// An entry runs to the next "machine", "default" or "macdef"; "default" entries are never used.
// A keyword whose value is missing, or is itself a keyword, gives nothing.
std::optional<Credentials> netrcEntryFor(std::string_view text, std::string_view host);

// One word of a .netrc text.
struct NetrcToken {
    std::string text;         // quotes and escapes resolved
    bool quoted = false;      // a quoted word is never a keyword
    std::size_t line = 1;     // counted from 1
    bool beginsLine = false;  // nothing, not even a blank, before it on its line
    std::size_t begin = 0;    // its bytes in the text, quotes included
    std::size_t end = 0;

    // Unquoted and exactly that word.
    bool is(std::string_view keyword) const { return !quoted && text == keyword; }
    // machine, default, login, password, account or macdef, unquoted.
    bool isKeyword() const;
};

// The words of a .netrc text in order. Comment lines (the first non-blank character a '#')
// and the body of a macro (from the line after "macdef name" to the first empty line) give
// none; a quoted word ends at its closing quote or at the end of its line.
class NetrcTokens {
public:
    explicit NetrcTokens(std::string_view text) : text_(text) {}
    // The next word; none at the end of the text.
    std::optional<NetrcToken> next();

private:
    bool endsLine(std::size_t at) const;
    void toLineEnd();
    void pastLineEnd();
    void skipBlanksAndComments();
    void skipMacroBody();

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    bool wordOnLine_ = false;   // a word was read on the current line
    bool afterMacdef_ = false;  // the last word was "macdef"
    bool bodyFollows_ = false;  // the last word named a macro
};

}  // namespace zol
