// The "user:password@" of web addresses: hidden in texts that are shown, dropped from addresses
// that are stored.
#pragma once

#include <string>
#include <string_view>

namespace zol {

// Replaces the credentials of every "scheme://user:password@host" in a text by "********",
// so that messages, summaries and printed settings never show a password.
std::string maskUrlCredentials(std::string_view text);

// One address's credentials masked as above, also when it has no "scheme://" in front
// ("u:p@host" gives "********@host"): for a stored server address that may have been written by hand.
std::string maskAddressCredentials(std::string_view address);

// The address without the "user:password@" of its authority ("https://u:p@host/x" gives
// "https://host/x"); a text without "://" is returned unchanged.
std::string withoutUrlCredentials(std::string_view address);

}  // namespace zol
