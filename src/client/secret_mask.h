// Hiding credentials in texts the client prints or stores.
#pragma once

#include <string>

namespace zol {

// Every "scheme://user:password@" in the text shows "scheme://********@" instead.
std::string maskUrlCredentials(const std::string& text);

// A coverage link "token@type" as "*****@type": everything before its first '@' hidden.
std::string maskLinkToken(const std::string& link);

}  // namespace zol
