// The secrets the client holds for this run (the credentials it sends, the proxy's credentials,
// those the command line names): texts from libcurl or the server may quote them in any form the
// client sent them in, so every text that is printed or stored has them replaced by the mask
// first.
#pragma once

#include "credentials/secret_matcher.h"
#include "credentials/url_credentials.h"
#include "credentials/user_password.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zol {

class SecretRegistry {
public:
    // Remembers exactly this text; an empty one, or one already remembered, adds nothing.
    void remember(std::string_view secret);
    // The text with every remembered secret masked (SecretMatcher::masked).
    std::string masked(std::string_view text) const;

private:
    mutable std::mutex mutex_;  // compression and attachment fetches run on helper threads
    std::unordered_set<std::string> secrets_;
    // Made again on the first masking after a secret is added, so many secrets added at once
    // cost one making.
    mutable std::shared_ptr<const SecretMatcher> matcher_ = std::make_shared<SecretMatcher>();
    mutable bool stale_ = false;
};

// The Base64 text of "user:password" that a "Basic" Authorization header carries.
std::string basicAuthorization(const Credentials& credentials);

// The text with every byte but letters, digits and "-._~" written as "%XX", as an address
// carries it.
std::string percentEncoded(std::string_view text);

// Remembers a secret of the process, also in its percent-encoded form, in the UTF-8 form the
// client sends a secret that is not UTF-8 in, and each also without the white space around it
// (a token read from a file often ends in a line break, which a server or a message trims away).
void rememberRunSecret(std::string_view secret);
// Remembers the credentials a request sends: the password, the user name when it is itself the
// secret, each in their forms, and the Basic header's text of the two, as given and as sent.
void rememberSentCredentials(const Credentials& credentials);
// Remembers what an address holds as secrets in a word read whole as one address reading
// (`argumentCredentials` as `reading` allows): each password, and each user information that
// has a password or holds white space, which the word-by-word reading of a line would break
// apart. A user name beside a password is a name: it is remembered only as part of the whole.
void rememberArgumentSecrets(std::string_view argument, WordReading reading = WordReading::schemeRequired);
std::string maskRunSecrets(std::string_view text);

// A text as it may be printed or stored: the run's secrets and the credentials of every
// address in it masked.
std::string shownText(std::string_view text);
// A word the user gave (a result entry, an option's value) as it may be printed or stored: the
// run's secrets masked, and the credentials of the addresses it holds as the word's own reading
// finds them, blanks and all.
std::string shownArgument(std::string_view argument, WordReading reading = WordReading::schemeRequired);

}  // namespace zol
