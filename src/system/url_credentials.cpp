// One reading of where a URL's credentials lie, shared by masking and dropping them.
#include "system/url_credentials.h"

#include <cctype>

namespace zol {
namespace {

struct Credentials {
    std::size_t start = std::string_view::npos;  // just after "://"
    std::size_t end = std::string_view::npos;    // the '@' that closes them
    bool found() const { return end != std::string_view::npos; }
};

// The credentials of the address whose authority begins at `start`. The authority ends at the
// first '/', '?', '#', white space or quote; its credentials end at its last '@' (a password that
// breaks the rules may hold another '@', and nothing of it may show).
Credentials credentialsFrom(std::string_view text, std::size_t start) {
    Credentials credentials;
    credentials.start = start;
    std::size_t end = credentials.start;
    while (end < text.size()) {
        const char c = text[end];
        if (c == '/' || c == '?' || c == '#' || c == '\'' || c == '"' || std::isspace(static_cast<unsigned char>(c)))
            break;
        ++end;
    }
    const std::size_t at = text.substr(credentials.start, end - credentials.start).rfind('@');
    if (at != std::string_view::npos) credentials.end = credentials.start + at;
    return credentials;
}

// The credentials of the address whose "://" stands at `mark`.
Credentials credentialsAfter(std::string_view text, std::size_t mark) { return credentialsFrom(text, mark + 3); }

constexpr std::string_view kMask = "********";

}  // namespace

std::string maskUrlCredentials(std::string_view text) {
    std::string masked;
    std::size_t done = 0;
    for (auto mark = text.find("://"); mark != std::string_view::npos; mark = text.find("://", mark + 3)) {
        const Credentials credentials = credentialsAfter(text, mark);
        if (!credentials.found() || credentials.start < done) continue;
        masked.append(text.substr(done, credentials.start - done)).append(kMask);
        done = credentials.end;
    }
    masked.append(text.substr(done));
    return masked;
}

std::string maskAddressCredentials(std::string_view address) {
    if (address.find("://") != std::string_view::npos) return maskUrlCredentials(address);
    const Credentials credentials = credentialsFrom(address, 0);
    if (!credentials.found()) return std::string(address);
    return std::string(kMask).append(address.substr(credentials.end));
}

std::string withoutUrlCredentials(std::string_view address) {
    const std::size_t mark = address.find("://");
    if (mark == std::string_view::npos) return std::string(address);
    const Credentials credentials = credentialsAfter(address, mark);
    if (!credentials.found()) return std::string(address);
    return std::string(address.substr(0, credentials.start)).append(address.substr(credentials.end + 1));
}

}  // namespace zol
