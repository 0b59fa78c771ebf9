// Reading .netrc texts word by word and entry by entry.
#include "credentials/netrc.h"

namespace zol {
namespace {

// Blanks between words; a line feed ends a line, so a carriage return before it is a blank.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

constexpr std::string_view kNetrcKeywords[] = {"machine", "default", "login", "password", "account", "macdef"};

}  // namespace

bool NetrcToken::isKeyword() const {
    for (std::string_view keyword : kNetrcKeywords)
        if (is(keyword)) return true;
    return false;
}

bool NetrcTokens::endsLine(std::size_t at) const {
    return text_[at] == '\n' || (text_[at] == '\r' && (at + 1 == text_.size() || text_[at + 1] == '\n'));
}

void NetrcTokens::toLineEnd() {
    const std::size_t lineFeed = text_.find('\n', at_);
    at_ = lineFeed == std::string_view::npos ? text_.size() : lineFeed;
}

// From a line feed to the start of the next line.
void NetrcTokens::pastLineEnd() {
    lineStart_ = ++at_;
    ++line_;
    wordOnLine_ = false;
}

void NetrcTokens::skipBlanksAndComments() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '\n') pastLineEnd();
        else if (isBlank(c)) ++at_;
        else if (c == '#' && !wordOnLine_) toLineEnd();
        else return;
    }
}

void NetrcTokens::skipMacroBody() {
    toLineEnd();
    while (at_ < text_.size()) {
        pastLineEnd();
        if (at_ == text_.size() || endsLine(at_)) return;  // the empty line ends the body
        toLineEnd();
    }
}

std::optional<NetrcToken> NetrcTokens::next() {
    if (bodyFollows_) skipMacroBody();
    bodyFollows_ = false;
    skipBlanksAndComments();
    if (at_ == text_.size()) return std::nullopt;

    NetrcToken token;
    token.line = line_;
    token.begin = at_;
    token.beginsLine = at_ == lineStart_;
    if (text_[at_] == '"') {
        token.quoted = true;
        for (++at_; at_ < text_.size() && text_[at_] != '"' && !endsLine(at_); ++at_) {
            if (text_[at_] == '\\' && at_ + 1 < text_.size() && !endsLine(at_ + 1)) {
                const char escaped = text_[++at_];
                token.text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
            } else {
                token.text += text_[at_];
            }
        }
        if (at_ < text_.size() && text_[at_] == '"') ++at_;
    } else {
        while (at_ < text_.size() && text_[at_] != '\n' && !isBlank(text_[at_])) ++at_;
        token.text = text_.substr(token.begin, at_ - token.begin);
    }
    token.end = at_;
    wordOnLine_ = true;
    bodyFollows_ = afterMacdef_ && !token.isKeyword();
    afterMacdef_ = token.is("macdef");
    return token;
}

std::optional<Credentials> netrcEntryFor(std::string_view text, std::string_view host) {
    if (host.empty()) return std::nullopt;
    NetrcTokens tokens(text);
    std::optional<Credentials> entry;  // the matching entry, once its "machine" is read
    std::optional<NetrcToken> next = tokens.next();
    while (next) {
        const NetrcToken word = std::move(*next);
        next = tokens.next();
        if (!word.isKeyword()) continue;  // a word no keyword asked for
        const bool startsEntry = word.is("machine") || word.is("default") || word.is("macdef");
        if (startsEntry && entry) return entry;
        if (word.is("default")) continue;
        // A missing value must not take the next keyword, or the next entry's words, as its own.
        if (!next || next->isKeyword()) continue;
        const NetrcToken value = std::move(*next);
        next = tokens.next();
        if (word.is("machine")) {
            if (word.beginsLine && value.line == word.line && value.text == host) entry.emplace();
        } else if (entry && word.is("login")) {
            entry->user = value.text;
        } else if (entry && word.is("password")) {
            entry->password = value.text;
        }
    }
    return entry;
}

}  // namespace zol
