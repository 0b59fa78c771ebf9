// A user name with its password, and the one reading of a "user:password" text.
#pragma once

#include <string>
#include <string_view>

namespace zol {

struct Credentials {
    std::string user;
    std::string password;
    // The user name is itself the secret: it stands alone as the credential (a token without a
    // password given where a user goes). Beside a password it is a name like any other.
    bool secretUser = false;
    std::string text() const { return user + ":" + password; }
};

// The text before the first ':' is the user, everything after it the password; without a ':'
// the whole text is the user and the password is empty.
Credentials splitUserPassword(std::string_view text);

// A token given where credentials go ("user:password", or a token alone): read as
// `splitUserPassword` reads it, its user a secret only when no password stands beside it.
Credentials tokenCredentials(std::string_view token);

}  // namespace zol
