// Texts from outside (a server's answer, libcurl's words) through the masking of the run's
// secrets: the lines before the first empty line are the secrets, the rest is the text. The
// one-pass masking must hide exactly what a plain search for each secret at each place hides.
#include "fuzz_support.h"

#include "credentials/secret_matcher.h"
#include "credentials/url_credentials.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

bool isWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// The same masking the slow way: every secret tried at every place.
std::string maskedOneByOne(const std::vector<std::string>& secrets, std::string_view text) {
    std::vector<bool> hidden(text.size(), false);
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        for (std::size_t at = 0; at + secret.size() <= text.size(); ++at) {
            if (text.compare(at, secret.size(), secret) != 0) continue;
            if (secret.size() < zol::kShortestSecret) {
                const auto bounds = [&](std::size_t place) {
                    const auto c = static_cast<unsigned char>(text[place]);
                    return !isWordByte(c) && secret.find(static_cast<char>(c)) == std::string::npos;
                };
                const std::size_t end = at + secret.size();
                if ((at > 0 && !bounds(at - 1)) || (end < text.size() && !bounds(end))) continue;
            }
            for (std::size_t i = at; i < at + secret.size(); ++i) hidden[i] = true;
        }
    }
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!hidden[i]) result += text[i];
        else if (i == 0 || !hidden[i - 1]) result += zol::kSecretMask;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = zol::fuzz::bytesOf(data, size);
    std::vector<std::string> secrets;
    while (!rest.empty()) {
        const std::string_view line = zol::fuzz::splitHead(rest);
        if (line.empty()) break;
        secrets.emplace_back(line);
    }
    const zol::SecretMatcher matcher(secrets);
    const std::string masked = matcher.masked(rest);
    if (masked != maskedOneByOne(secrets, rest)) zol::fuzz::fail("one pass masks otherwise than a search for each secret", masked);
    for (const std::string& secret : secrets)
        if (secret.size() >= zol::kShortestSecret && secret.find('*') == std::string::npos &&
            masked.find(secret) != std::string::npos)
            zol::fuzz::fail("a secret shows in the masked text", secret);
    return 0;
}
