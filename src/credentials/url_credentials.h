// The "user:password@" of web addresses: found by one reading that the URL parser shares, hidden
// in texts that are shown, dropped from addresses that are stored or sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

// What stands in a shown text for a credential or any other secret.
inline constexpr std::string_view kSecretMask = "********";

// Where an address's user information lies: [begin, end), `end` being the '@' that closes it.
struct UserInfo {
    std::size_t begin = 0;
    std::size_t end = 0;
    // No '@' and no white space in it: the user information of a URL. Anything else means a
    // password that breaks the rules; the whole span is still its credentials.
    bool wellFormed = false;
    // Read from a text without "scheme://" in front, as a server address is read when its
    // scheme is left out.
    bool withoutScheme = false;
};

// The scheme of a text that begins with "scheme://" (white space before it skipped), in the
// letter case written; empty for any other text.
std::string_view authorityScheme(std::string_view address);

// The user information of one whole address, white space before it skipped:
// - after "scheme://" or a leading "//": up to the last '@' before the first '/';
// - in a text without that (but for a `file:` text or one that begins with '/'), when an '@'
//   comes before the first '/', '?' and '#', or a ':' before the first '?' and '#' is followed
//   by an '@': up to the last '@' before the first '/', else (a password holding '/') up to the
//   last '@' of the text, then never well formed.
// An authority that holds no '@' but a ':' no port follows, with an '@' later on, is such a
// password too.
std::optional<UserInfo> findUserInfo(std::string_view address);

// What a word is read as. Only a word that names a server may leave out its scheme; in any
// other word (a result entry, which is a file name or pattern, an option's value, a word of a
// message) a "user@" or "a:b@" is part of a name, and an address begins with "name://" or "//".
enum class WordReading {
    address,         // a server address, "user:password@host/..." read without a scheme too
    schemeRequired,  // any other word
};

// Replaces the credentials of every address in a text by "********", so that messages,
// summaries and printed settings never show a password. The text is read word by word (at
// white space): each word as one word that is no server address (after any opening quotes or
// brackets), and the authority after every "//" in it.
std::string maskUrlCredentials(std::string_view text);

// The credentials of the addresses in a word the user gave (a result entry, an option's value,
// a server address), read whole as one word however many blanks it holds: those of the word
// read as one address (after any opening quotes or brackets) as `reading` allows, and those
// after every "//" in it, in order. Each command-line word is one such reading.
std::vector<UserInfo> argumentCredentials(std::string_view argument,
                                          WordReading reading = WordReading::schemeRequired);

// A word the user gave with the credentials `argumentCredentials` finds masked.
std::string maskArgumentCredentials(std::string_view argument, WordReading reading = WordReading::schemeRequired);

// One address's credentials masked as `findUserInfo` reads the whole text ("u:p@host" gives
// "********@host"), and any address inside it as `maskUrlCredentials` does.
std::string maskAddressCredentials(std::string_view address);

// An address that may be credentials whose host is lost, as a value cut short at a '#' leaves
// "https://user:pa": its authority holds no '@' but a ':' that no port follows. An address such
// as "https://host:8443" or "https://[::1]:8443" is none.
bool mayBeCredentialsAlone(std::string_view address);

// The address with all between "scheme://" (or "//") and the first '/' after it masked, or, for
// a text without either, all up to its first '/': for a value that may hold a password where it
// cannot be told from the host ("https://u:pa" gives "https://********").
std::string maskAuthority(std::string_view address);

// The address without its user information and '@' as `findUserInfo` reads the whole text
// ("https://u:p@host/x" gives "https://host/x", "u:p@host/x" gives "host/x").
std::string withoutUrlCredentials(std::string_view address);

}  // namespace zol
