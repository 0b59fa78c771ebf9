// The run's secrets in every form the client sends them in, and masking them in texts.
#include "credentials/run_secrets.h"

#include "credentials/url_credentials.h"
#include "encoding/utf8.h"

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/transform_width.hpp>
#include <curl/curl.h>

#include <vector>

namespace zol {
namespace {

SecretRegistry& runSecrets() {
    static SecretRegistry registry;
    return registry;
}

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// The secret and the other forms in which the client may send it, or a text may quote it. A
// secret that is not UTF-8 (a token with a Latin-1 byte) goes out repaired, as every text the
// client sends, and a server may echo either spelling.
void rememberForms(std::string_view secret) {
    SecretRegistry& registry = runSecrets();
    // White space alone hides nothing, and masking it would blank every message's spacing.
    const std::size_t first = secret.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return;
    const std::string_view bare = secret.substr(first, secret.find_last_not_of(kWhiteSpace) + 1 - first);
    for (const std::string_view given : {secret, bare}) {
        for (const std::string& form : {std::string(given), repairedUtf8(given)}) {
            registry.remember(form);
            registry.remember(percentEncoded(form));
        }
    }
}

}  // namespace

void SecretRegistry::remember(std::string_view secret) {
    if (secret.empty()) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (secrets_.emplace(secret).second) stale_ = true;
}

std::string SecretRegistry::masked(std::string_view text) const {
    std::shared_ptr<const SecretMatcher> matcher;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stale_) {
            matcher_ = std::make_shared<const SecretMatcher>(std::vector<std::string>(secrets_.begin(), secrets_.end()));
            stale_ = false;
        }
        matcher = matcher_;
    }
    return matcher->masked(text);
}

std::string basicAuthorization(const Credentials& credentials) {
    using namespace boost::archive::iterators;
    using Base64 = base64_from_binary<transform_width<std::string::const_iterator, 6, 8>>;
    const std::string text = credentials.text();
    std::string encoded(Base64(text.begin()), Base64(text.end()));
    return encoded.append((3 - text.size() % 3) % 3, '=');
}

std::string percentEncoded(std::string_view text) {
    if (text.empty()) return {};
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) return std::string(text);
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

void rememberRunSecret(std::string_view secret) { rememberForms(secret); }

void rememberSentCredentials(const Credentials& credentials) {
    rememberForms(credentials.password);
    if (credentials.secretUser) rememberForms(credentials.user);
    if (credentials.user.empty() && credentials.password.empty()) return;
    runSecrets().remember(basicAuthorization(credentials));
    runSecrets().remember(basicAuthorization({repairedUtf8(credentials.user), repairedUtf8(credentials.password)}));
}

void rememberArgumentSecrets(std::string_view argument, WordReading reading) {
    for (const UserInfo& info : argumentCredentials(argument, reading)) {
        const std::string_view userInfo = argument.substr(info.begin, info.end - info.begin);
        const Credentials given = splitUserPassword(userInfo);
        rememberForms(given.password);
        const bool hasPassword = given.user.size() < userInfo.size();
        if (hasPassword || userInfo.find_first_of(" \t\n\v\f\r") != std::string_view::npos) rememberForms(userInfo);
    }
}

std::string maskRunSecrets(std::string_view text) { return runSecrets().masked(text); }

std::string shownText(std::string_view text) { return maskUrlCredentials(maskRunSecrets(text)); }

std::string shownArgument(std::string_view argument, WordReading reading) {
    return maskArgumentCredentials(maskRunSecrets(argument), reading);
}

}  // namespace zol
