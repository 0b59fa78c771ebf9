// The secrets a command line holds: remembered so that no text shows them, and hidden from the
// other users of the machine, who may read every process's command line.
#pragma once

namespace zol {

// Remembers as secrets of the run what each word holds: the credentials of the addresses in it,
// each word read whole as one address reading (`rememberArgumentSecrets`), and the token of a
// VORLANDIX_TOKEN=... word. Done before the words are parsed, so that even the option library's
// errors, which quote them, show none.
void rememberCommandLineSecrets(int argc, const char* const argv[]);

// Overwrites in the process's own argument words, once they are parsed, each password and each
// user name that stands without one (a token), and the token of a VORLANDIX_TOKEN=... word, with
// as many '*'. What was parsed is kept apart from the words and does not change.
void hideCommandLineSecrets(int argc, char* argv[]);

}  // namespace zol
