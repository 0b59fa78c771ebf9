// The repository word of a push ("git[:path]", "svn[:path or address]", "p4[:path]", or a commit
// id with an optional ":message"), read once for the collectors, for how the word is shown and
// for the secrets it holds.
#pragma once

#include "config/url.h"
#include "credentials/url_credentials.h"

#include <optional>
#include <string>
#include <string_view>

namespace zol {

struct RepositorySpec {
    std::string type;  // the text before the first ':'
    std::string path;  // the text after it; empty without a ':'
};

RepositorySpec readRepositorySpec(std::string_view word);

// The svn repository a path names as a server: an http or https address, also one that leaves
// out its scheme ("user:password@host/path", read as a push target is). None for a working copy.
std::optional<Url> svnRepositoryAddress(const std::string& path);

// Where a repository word's credentials are read, and how: an svn repository address is a
// server word, which may leave out its scheme; any other word (a local path, a commit message)
// names an address only with its scheme.
struct RepositoryAddressPart {
    std::size_t offset = 0;  // where the part read for credentials begins in the word
    WordReading reading = WordReading::schemeRequired;
};
RepositoryAddressPart repositoryAddressPart(std::string_view word);

// The word as it may be printed or stored: the run's secrets and the credentials of its
// address masked.
std::string shownRepositoryWord(std::string_view word);

// Remembers the secrets of the word's address as secrets of the run.
void rememberRepositorySecrets(std::string_view word);

}  // namespace zol
