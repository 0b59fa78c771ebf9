// Which credentials a push sends to the results server.
#pragma once

#include <optional>
#include <string>

namespace zol {

struct Credentials {
    std::string user;
    std::string password;
    // What the transport takes: "user:password", or exactly ":" to let it read .netrc.
    std::string text() const { return user + ":" + password; }
};

// The first source that applies: the URL's user (with its password), VORLANDIX_TOKEN
// ("user[:password]"), the configured CI API key for the user "build-bot", else the login name
// with the URL's password, unless the user's .netrc names the host: then the user is left empty
// so the transport takes the entry from .netrc.
Credentials chooseCredentials(const std::string& urlUser, const std::string& urlPassword,
                              const std::string& host, const std::optional<std::string>& ciApiKey);

// True when a line of the .netrc file in the home folder is "machine <name>" for the host's
// name (a port is not part of it: the transport's .netrc lookup knows none).
bool netrcNamesHost(const std::string& host);

}  // namespace zol
