// Splitting a "user:password" text.
#include "credentials/user_password.h"

namespace zol {

// Cuts at the first ':' so that a password keeps any later ones, and marks the user as secret when
// no password is left.
Credentials splitUserPassword(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return {std::string(text), ""};
    return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

Credentials tokenCredentials(std::string_view token) {
    Credentials credentials = splitUserPassword(token);
    // "abc:" counts like "abc" here, its password being empty.
    credentials.secretUser = credentials.password.empty();
    return credentials;
}

}  // namespace zol
