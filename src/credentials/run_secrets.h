// The secrets the client holds for this run (the passwords it sends, the proxy's credentials):
// texts from libcurl or the server may quote them, so every text that is printed or stored
// has them replaced by the mask first.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

class SecretRegistry {
public:
    // A text already remembered adds nothing, and so does one shorter than four characters: it
    // would blank those letters inside every word of every message, and hides nothing a guess
    // would not find.
    void remember(std::string_view secret);
    // The text with every occurrence of a remembered secret replaced by "********". Occurrences
    // that overlap or touch become one mask, so no piece of either secret is left.
    std::string masked(std::string_view text) const;

private:
    mutable std::mutex mutex_;  // compression and attachment fetches run on helper threads
    std::vector<std::string> secrets_;
};

// The registry of the process.
void rememberRunSecret(std::string_view secret);
std::string maskRunSecrets(std::string_view text);

// A text as it may be printed or stored: the run's secrets and the credentials of every
// address in it masked.
std::string shownText(std::string_view text);

}  // namespace zol
