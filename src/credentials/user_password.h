// A user name with its password, and the one reading of a "user:password" text.
#pragma once

#include <string>
#include <string_view>

namespace zol {

struct Credentials {
    std::string user;
    std::string password;
    // The user name is itself the secret: a token without a password given where a user goes.
    bool secretUser = false;
    std::string text() const { return user + ":" + password; }
};

// The text before the first ':' is the user, everything after it the password; without a ':'
// the whole text is the user and the password is empty.
Credentials splitUserPassword(std::string_view text);

}  // namespace zol
