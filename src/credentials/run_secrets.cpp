// Masking the run's secrets in texts that come from outside.
#include "credentials/run_secrets.h"

#include "credentials/url_credentials.h"

#include <algorithm>

namespace zol {
namespace {

constexpr std::size_t kShortestSecret = 4;

SecretRegistry& runSecrets() {
    static SecretRegistry registry;
    return registry;
}

}  // namespace

void SecretRegistry::remember(std::string_view secret) {
    if (secret.size() < kShortestSecret) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(secrets_.begin(), secrets_.end(), secret) == secrets_.end()) secrets_.emplace_back(secret);
}

std::string SecretRegistry::masked(std::string_view text) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (secrets_.empty()) return std::string(text);
    // Marks every byte inside an occurrence; each secret's occurrences are found left to right,
    // so a byte is marked once per secret however its occurrences overlap.
    std::vector<bool> hidden(text.size(), false);
    for (const std::string& secret : secrets_) {
        std::size_t markedTo = 0;
        for (std::size_t at = text.find(secret); at != std::string_view::npos; at = text.find(secret, at + 1)) {
            const std::size_t end = at + secret.size();
            std::fill(hidden.begin() + static_cast<std::ptrdiff_t>(std::max(at, markedTo)),
                      hidden.begin() + static_cast<std::ptrdiff_t>(end), true);
            markedTo = end;
        }
    }
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!hidden[at]) {
            result += text[at];
        } else if (at == 0 || !hidden[at - 1]) {
            result += kSecretMask;
        }
    }
    return result;
}

void rememberRunSecret(std::string_view secret) { runSecrets().remember(secret); }

std::string maskRunSecrets(std::string_view text) { return runSecrets().masked(text); }

std::string shownText(std::string_view text) { return maskUrlCredentials(maskRunSecrets(text)); }

}  // namespace zol
