// One reading of where an address's credentials lie, shared by the URL parser, masking and
// dropping them.
#include "credentials/url_credentials.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <vector>

namespace zol {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool isWhiteSpace(char c) { return kWhiteSpace.find(c) != npos; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the scheme at `begin` when "://" follows it; 0 when none does.
std::size_t schemeLengthAt(std::string_view text, std::size_t begin) {
    if (begin >= text.size() || !isLetter(text[begin])) return 0;
    std::size_t end = begin + 1;
    while (end < text.size() && (isLetter(text[end]) || isDigit(text[end]) || text[end] == '+' || text[end] == '.' ||
                                 text[end] == '-'))
        ++end;
    return text.substr(end).starts_with("://") ? end - begin : 0;
}

bool isWellFormed(std::string_view span) {
    return span.find('@') == npos && std::none_of(span.begin(), span.end(), isWhiteSpace);
}

bool isPort(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isDigit); }

// The user information of the authority that begins at `start`: up to the last '@' before the
// first '/'. A password may break the rules with another '@', and nothing of it may show.
// `lastAt` is the text's last '@' (npos when none), found once for all its authorities.
std::optional<UserInfo> authorityUserInfo(std::string_view text, std::size_t start, std::size_t lastAt) {
    const std::size_t slash = std::min(text.find('/', start), text.size());
    const std::string_view run = text.substr(start, slash - start);
    if (const std::size_t at = run.rfind('@'); at != npos)
        return UserInfo{start, start + at, isWellFormed(run.substr(0, at)), false};
    // "user:pa/ss@host": no port follows the ':', so the password goes on past the '/'.
    const std::size_t colon = run.find(':');
    if (colon == npos || isPort(run.substr(colon + 1)) || lastAt == npos || lastAt < slash) return std::nullopt;
    return UserInfo{start, lastAt, false, false};
}

// A server address given without its scheme: "user:password@host/...", also when the password
// holds '/', '?' or '#'. A local path (beginning with '/') or a file: text never has credentials,
// and neither has a query or fragment of a text that names only a project and space.
std::optional<UserInfo> userInfoWithoutScheme(std::string_view text, std::size_t begin) {
    const std::string_view rest = text.substr(begin);
    if (rest.empty() || rest.front() == '/' || boost::algorithm::istarts_with(rest, "file:")) return std::nullopt;
    const std::size_t slash = rest.find('/');
    const std::size_t mark = rest.find_first_of("?#");
    const std::size_t colon = rest.find(':');
    const bool credentials =
        rest.find('@') < std::min(slash, mark) || (colon < mark && rest.find('@', colon) != npos);
    if (!credentials) return std::nullopt;
    const std::string_view run = rest.substr(0, slash);
    if (const std::size_t at = run.rfind('@'); at != npos)
        return UserInfo{begin, begin + at, isWellFormed(run.substr(0, at)), true};
    return UserInfo{begin, begin + rest.rfind('@'), false, true};
}

// The credentials of every address in a word: those of the word read as one address (after any
// opening quotes or brackets) as the reading allows, and those after every "//" in it, in order.
// A "scheme://" inside a word that reads as an address without scheme ("svn:https://u:p@h/x")
// shows its scheme: its own authority holds the same credentials.
std::vector<UserInfo> wordCredentials(std::string_view word, WordReading reading) {
    std::vector<UserInfo> found;
    const std::size_t lastAt = word.rfind('@');
    std::size_t done = 0;
    const auto ownAt = [&](std::size_t open) {
        std::optional<UserInfo> own = findUserInfo(word.substr(open));
        if (!own || own->end == own->begin || (own->withoutScheme && reading != WordReading::address))
            return std::optional<UserInfo>();
        own->begin += open;
        own->end += open;
        return own;
    };
    // The URL parser takes a word whole: where the word behind its opening brackets reads as no
    // address ("(file:pw@h" behind "(" names a file), the whole word may ("(file" the user, "pw"
    // the password), and what the parser would send is hidden as well.
    const std::size_t open = std::min(word.find_first_not_of("\"'([{<"), word.size());
    std::optional<UserInfo> own = ownAt(open);
    if (!own && open > 0) own = ownAt(0);
    if (own) {
        bool closer = false;
        for (std::size_t mark = word.find("//", own->begin); own->withoutScheme && mark < own->end;
             mark = word.find("//", mark + 2)) {
            const std::optional<UserInfo> inner = authorityUserInfo(word, mark + 2, lastAt);
            closer = closer || (mark > 0 && word[mark - 1] == ':' && inner && inner->end == own->end);
        }
        if (!closer) {
            found.push_back(*own);
            done = own->end;
        }
    }
    for (std::size_t mark = word.find("//", done); mark != npos; mark = word.find("//", mark)) {
        const std::optional<UserInfo> info = authorityUserInfo(word, mark + 2, lastAt);
        if (info && info->end > info->begin) {
            found.push_back(*info);
            mark = info->end;
        } else {
            mark += 2;
        }
    }
    return found;
}

void appendMaskedWord(std::string_view word, WordReading reading, std::string& out) {
    std::size_t done = 0;
    for (const UserInfo& info : wordCredentials(word, reading)) {
        out.append(word.substr(done, info.begin - done)).append(kSecretMask);
        done = info.end;
    }
    out.append(word.substr(done));
}

}  // namespace

std::string_view authorityScheme(std::string_view address) {
    const std::size_t begin = std::min(address.find_first_not_of(kWhiteSpace), address.size());
    return address.substr(begin, schemeLengthAt(address, begin));
}

namespace {

// Where the authority of an address begins: after "scheme://" or a leading "//", else (a server
// address without its scheme) after the white space before it; npos for white space alone.
std::size_t authorityStart(std::string_view address) {
    const std::size_t begin = address.find_first_not_of(kWhiteSpace);
    if (begin == npos) return npos;
    if (address.substr(begin).starts_with("//")) return begin + 2;
    if (const std::size_t scheme = schemeLengthAt(address, begin)) return begin + scheme + 3;
    return begin;
}

}  // namespace

bool mayBeCredentialsAlone(std::string_view address) {
    const std::size_t start = authorityStart(address);
    if (start == npos) return false;
    const std::string_view authority = address.substr(start, address.find('/', start) - start);
    if (authority.find('@') != npos) return false;
    // An IPv6 address in brackets holds colons of its own.
    const std::size_t host = authority.starts_with('[') ? std::min(authority.find(']'), authority.size()) : 0;
    const std::size_t colon = authority.find(':', host);
    return colon != npos && !isPort(authority.substr(colon + 1));
}

std::string maskAuthority(std::string_view address) {
    const std::size_t start = authorityStart(address);
    if (start == npos) return std::string(address);
    const std::size_t end = std::min(address.find('/', start), address.size());
    return std::string(address.substr(0, start)).append(kSecretMask).append(address.substr(end));
}

std::optional<UserInfo> findUserInfo(std::string_view address) {
    const std::size_t begin = address.find_first_not_of(kWhiteSpace);
    if (begin == npos) return std::nullopt;
    if (address.substr(begin).starts_with("//")) return authorityUserInfo(address, begin + 2, address.rfind('@'));
    if (const std::size_t scheme = schemeLengthAt(address, begin))
        return authorityUserInfo(address, begin + scheme + 3, address.rfind('@'));
    return userInfoWithoutScheme(address, begin);
}

std::string maskUrlCredentials(std::string_view text) {
    std::string masked;
    masked.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t word = std::min(text.find_first_not_of(kWhiteSpace, at), text.size());
        masked.append(text.substr(at, word - at));
        at = std::min(text.find_first_of(kWhiteSpace, word), text.size());
        appendMaskedWord(text.substr(word, at - word), WordReading::schemeRequired, masked);
    }
    return masked;
}

std::vector<UserInfo> argumentCredentials(std::string_view argument, WordReading reading) {
    return wordCredentials(argument, reading);
}

std::string maskArgumentCredentials(std::string_view argument, WordReading reading) {
    std::string masked;
    masked.reserve(argument.size());
    appendMaskedWord(argument, reading, masked);
    return masked;
}

std::string maskAddressCredentials(std::string_view address) {
    const std::optional<UserInfo> info = findUserInfo(address);
    if (!info || info->end == info->begin) return maskUrlCredentials(address);
    return maskUrlCredentials(
        std::string(address.substr(0, info->begin)).append(kSecretMask).append(address.substr(info->end)));
}

std::string withoutUrlCredentials(std::string_view address) {
    const std::optional<UserInfo> info = findUserInfo(address);
    if (!info) return std::string(address);
    return std::string(address.substr(0, info->begin)).append(address.substr(info->end + 1));
}

}  // namespace zol
