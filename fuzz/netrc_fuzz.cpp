// .netrc texts through the entry reader: the first line is the host, the rest the file. What
// is found for the host must come from that host's own entry, as the words alone mark it out.
#include "fuzz_support.h"

#include "credentials/netrc.h"

#include <optional>
#include <string>
#include <vector>

namespace {

bool startsEntry(const zol::NetrcToken& token) {
    return token.is("machine") || token.is("default") || token.is("macdef");
}

// The words of the text, each checked to lie on one line of its own bytes, after the one before.
std::vector<zol::NetrcToken> wordsOf(std::string_view text) {
    std::vector<zol::NetrcToken> words;
    zol::NetrcTokens tokens(text);
    std::size_t after = 0;
    while (std::optional<zol::NetrcToken> token = tokens.next()) {
        if (token->begin < after || token->end <= token->begin || token->end > text.size())
            zol::fuzz::fail("a word lies outside the text or before the one read last", token->text);
        const std::string_view bytes = text.substr(token->begin, token->end - token->begin);
        if (bytes.find('\n') != std::string_view::npos) zol::fuzz::fail("a word runs over a line end", bytes);
        if (token->beginsLine != (token->begin == 0 || text[token->begin - 1] == '\n'))
            zol::fuzz::fail("a word is wrongly said to begin its line", bytes);
        if (token->beginsLine && bytes.front() == '#') zol::fuzz::fail("a comment line gives words", bytes);
        after = token->end;
        words.push_back(std::move(*token));
    }
    return words;
}

// A value of the keyword inside the words [first, last): the word right after the keyword.
bool isValueIn(const std::vector<zol::NetrcToken>& words, std::size_t first, std::size_t last,
               std::string_view keyword, const std::string& value) {
    if (value.empty()) return true;
    for (std::size_t i = first; i + 1 < last; ++i)
        if (words[i].is(keyword) && !words[i + 1].isKeyword() && words[i + 1].text == value) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = zol::fuzz::bytesOf(data, size);
    const std::string host(zol::fuzz::splitHead(text));
    const std::vector<zol::NetrcToken> words = wordsOf(text);

    // The host's entry: from the first line that begins with "machine" and the host, to the
    // next word that begins an entry or a macro.
    std::optional<std::size_t> first;
    std::size_t last = words.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (first) {
            if (startsEntry(words[i])) {
                last = i;
                break;
            }
        } else if (!host.empty() && words[i].is("machine") && words[i].beginsLine && i + 1 < words.size() &&
                   words[i + 1].line == words[i].line && !words[i + 1].isKeyword() && words[i + 1].text == host) {
            first = i;
        }
    }

    const std::optional<zol::Credentials> entry = zol::netrcEntryFor(text, host);
    if (entry.has_value() != first.has_value())
        zol::fuzz::fail(entry ? "an entry is found where no machine line names the host" : "the host's entry is missed",
                        host);
    if (entry && !isValueIn(words, *first, last, "login", entry->user))
        zol::fuzz::fail("the login is no login of the host's own entry", entry->user);
    if (entry && !isValueIn(words, *first, last, "password", entry->password))
        zol::fuzz::fail("the password is no password of the host's own entry", entry->password);
    return 0;
}
