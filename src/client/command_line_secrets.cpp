// Finding the secrets of the command line's words, to remember and to overwrite them.
#include "client/command_line_secrets.h"

#include "credentials/run_secrets.h"
#include "credentials/url_credentials.h"
#include "credentials/user_password.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace zol {
namespace {

constexpr std::string_view kTokenWord = "VORLANDIX_TOKEN=";

// Where a "user[:password]" text keeps its secret: the password, or the user when there is none.
std::pair<std::size_t, std::size_t> secretOf(std::string_view userInfo, std::size_t offset) {
    const Credentials given = splitUserPassword(userInfo);
    if (!given.password.empty()) return {offset + userInfo.size() - given.password.size(), offset + userInfo.size()};
    return {offset, offset + given.user.size()};
}

// The byte ranges of a word that hold secrets.
std::vector<std::pair<std::size_t, std::size_t>> secretsOfWord(std::string_view word) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    if (word.starts_with(kTokenWord)) {
        found.push_back(secretOf(word.substr(kTokenWord.size()), kTokenWord.size()));
        return found;
    }
    for (const UserInfo& info : argumentCredentials(word))
        found.push_back(secretOf(word.substr(info.begin, info.end - info.begin), info.begin));
    return found;
}

}  // namespace

void rememberCommandLineSecrets(int argc, const char* const argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.starts_with(kTokenWord)) {
            Credentials token = splitUserPassword(word.substr(kTokenWord.size()));
            token.secretUser = true;
            rememberSentCredentials(token);
        } else {
            rememberArgumentSecrets(word);
        }
    }
}

void hideCommandLineSecrets(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        for (const auto& [begin, end] : secretsOfWord(argv[i])) std::memset(argv[i] + begin, '*', end - begin);
}

}  // namespace zol
