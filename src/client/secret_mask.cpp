// Credential masking for summaries, progress lines and error texts.
#include "client/secret_mask.h"

#include <boost/regex.hpp>

namespace zol {

std::string maskUrlCredentials(const std::string& text) {
    static const boost::regex credentials(R"(([[:alpha:]][[:alnum:]+.\-]*://)[^/\s@]+@)");
    return boost::regex_replace(text, credentials, "$1********@");
}

std::string maskLinkToken(const std::string& link) {
    const std::size_t at = link.find('@');
    if (at == std::string::npos || at == 0) return link;
    return std::string(at, '*') + link.substr(at);
}

}  // namespace zol
