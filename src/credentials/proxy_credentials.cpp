// Reading the credentials out of the proxy variables.
#include "credentials/proxy_credentials.h"

#include "credentials/run_secrets.h"
#include "credentials/url_credentials.h"
#include "credentials/user_password.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

namespace zol {
namespace {

// The text with its %XX escapes decoded, as libcurl decodes the user info it reads.
std::string percentDecoded(std::string_view text) {
    int length = 0;
    const std::unique_ptr<char, decltype(&curl_free)> decoded(
        curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length), &curl_free);
    if (!decoded) return std::string(text);
    return std::string(decoded.get(), static_cast<std::size_t>(length));
}

}  // namespace

std::vector<std::string> proxySecrets(std::string_view proxy) {
    const std::optional<UserInfo> found = findUserInfo(proxy);
    if (!found) return {};
    const std::string_view userInfo = proxy.substr(found->begin, found->end - found->begin);
    const Credentials given = splitUserPassword(userInfo);
    std::vector<std::string> secrets;
    for (std::string_view secret : {userInfo, std::string_view(given.password)}) {
        if (secret.empty()) continue;
        secrets.emplace_back(secret);
        std::string decoded = percentDecoded(secret);
        if (decoded != secret) secrets.push_back(std::move(decoded));
    }
    // libcurl sends the user and password it decoded in a Basic Proxy-Authorization header.
    secrets.push_back(basicAuthorization({percentDecoded(given.user), percentDecoded(given.password)}));
    return secrets;
}

void rememberProxySecrets() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        if (const char* value = std::getenv(name))
            for (const std::string& secret : proxySecrets(value)) rememberRunSecret(secret);
}

}  // namespace zol
