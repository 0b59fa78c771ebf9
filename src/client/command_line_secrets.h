// The secrets a command line holds: remembered so that no text shows them, and hidden from the
// other users of the machine, who may read every process's command line.
#pragma once

#include <string>
#include <vector>

namespace zol {

// What the parse found some words to be, which a word's own reading cannot tell.
struct ParsedSecretWords {
    // Server addresses (the push target, the `run` schema and push target, the build's URL, a
    // `config url` value): these may leave out their scheme, "user:password@host/...".
    std::vector<std::string> addresses;
    // Coverage links, "token@type": the text before the first '@' is an access token.
    std::vector<std::string> links;
    // The repository word: an svn repository address in it is a server address too.
    std::vector<std::string> repositories;
};

// Remembers as secrets of the run what each word holds: the credentials of the addresses in it,
// each word read whole as one word that names an address only with its scheme
// (`rememberArgumentSecrets`), and the token of a VORLANDIX_TOKEN=... word. Done before the words
// are parsed, so that even the option library's errors, which quote them, show none. A file
// name such as "logs/run-10:00@ci-host.xml" holds no secret.
void rememberCommandLineSecrets(int argc, const char* const argv[]);

// Remembers the secrets of the words the parse found to be server addresses (read as addresses,
// which may leave out their scheme), of the repository word's address and the tokens of
// coverage links.
void rememberParsedSecrets(const ParsedSecretWords& parsed);

// Overwrites in the process's own argument words, once they are parsed, each password and each
// user name that stands without one (a token), the token of a VORLANDIX_TOKEN=... word and of a
// coverage link, with as many '*'. A word (or an option word ending in it) that the parse found
// to be a server address is read as one, and the repository word as the push reads it. What was
// parsed is kept apart from the words and does not change.
void hideCommandLineSecrets(int argc, char* argv[], const ParsedSecretWords& parsed = {});

}  // namespace zol
