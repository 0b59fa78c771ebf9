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

// The credentials of the address whose "://" stands at `mark`. The authority ends at the first
// '/', '?', '#', white space or quote; its credentials end at its last '@' (a password that
// breaks the rules may hold another '@').
Credentials credentialsAfter(std::string_view text, std::size_t mark) {
    Credentials credentials;
    credentials.start = mark + 3;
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

}  // namespace

std::string maskUrlCredentials(std::string_view text) {
    static constexpr std::string_view kMask = "********";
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

std::string withoutUrlCredentials(std::string_view address) {
    const std::size_t mark = address.find("://");
    if (mark == std::string_view::npos) return std::string(address);
    const Credentials credentials = credentialsAfter(address, mark);
    if (!credentials.found()) return std::string(address);
    return std::string(address.substr(0, credentials.start)).append(address.substr(credentials.end + 1));
}

}  // namespace zol
