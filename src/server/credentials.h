// Which credentials a push sends to the results server.
#pragma once

#include "credentials/user_password.h"

#include <optional>
#include <string>
#include <vector>

namespace zol {

// The first source that applies: the URL's user (with its password), VORLANDIX_TOKEN
// ("user[:password]"), the configured CI API key for the user "build-bot", the user's .netrc
// entry for the host, else the login name with the URL's password. An empty token also takes
// the .netrc entry when there is one. The user name is a secret (`secretUser`) when it stands
// alone as the credential: a token, or the URL's user, without a password.
// A .netrc that is there but cannot be read adds a warning naming it to `warnings`.
Credentials chooseCredentials(const std::string& urlUser, const std::string& urlPassword,
                              const std::string& host, const std::optional<std::string>& ciApiKey,
                              std::vector<std::string>* warnings = nullptr);

// The login and password of the user's .netrc entry for the host (netrcEntryFor of the file).
// The file is read as every file others may write is: opened without blocking, a regular file
// of at most 1 MiB. Anything else (a FIFO, a folder, a device, a larger or unreadable file) adds
// a warning naming it to `warnings`, and counts as no .netrc; a missing one is no .netrc either.
std::optional<Credentials> netrcCredentials(const std::string& host, std::vector<std::string>* warnings = nullptr);

}  // namespace zol
