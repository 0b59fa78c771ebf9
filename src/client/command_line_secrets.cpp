// Finding the secrets of the command line's words, to remember and to overwrite them.
#include "client/command_line_secrets.h"

#include "credentials/run_secrets.h"
#include "credentials/url_credentials.h"
#include "credentials/user_password.h"
#include "repo/repository_spec.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zol {
namespace {

constexpr std::string_view kTokenWord = "VORLANDIX_TOKEN=";

using Span = std::pair<std::size_t, std::size_t>;

// Where a "user[:password]" text keeps its secret: the password, or the user when there is none.
Span secretOf(std::string_view userInfo, std::size_t offset) {
    const Credentials given = splitUserPassword(userInfo);
    if (!given.password.empty()) return {offset + userInfo.size() - given.password.size(), offset + userInfo.size()};
    return {offset, offset + given.user.size()};
}

// The token of a coverage link: the text before its first '@'.
std::string_view linkToken(std::string_view link) { return link.substr(0, std::min(link.find('@'), link.size())); }

// The values a word may give: itself, or the value of an option written in one word
// ("--push=value", "-pvalue").
std::vector<std::string_view> givenValues(std::string_view word) {
    std::vector<std::string_view> values = {word};
    if (word.starts_with("--")) {
        if (const std::size_t equals = word.find('='); equals != std::string_view::npos)
            values.push_back(word.substr(equals + 1));
    } else if (word.starts_with("-") && word.size() > 2) {
        values.push_back(word.substr(2));
    }
    return values;
}

// The parsed words as sets, so that each word is looked up, not compared with every one.
struct ParsedLookup {
    explicit ParsedLookup(const ParsedSecretWords& parsed)
        : addresses(parsed.addresses.begin(), parsed.addresses.end()),
          links(parsed.links.begin(), parsed.links.end()),
          repositories(parsed.repositories.begin(), parsed.repositories.end()) {}
    std::unordered_set<std::string_view> addresses;
    std::unordered_set<std::string_view> links;
    std::unordered_set<std::string_view> repositories;
};

// The byte ranges of a word that hold secrets.
std::vector<Span> secretsOfWord(std::string_view word, const ParsedLookup& parsed) {
    std::vector<Span> found;
    if (word.starts_with(kTokenWord)) {
        found.push_back(secretOf(word.substr(kTokenWord.size()), kTokenWord.size()));
        return found;
    }
    std::string_view address = word;
    WordReading reading = WordReading::schemeRequired;
    for (const std::string_view value : givenValues(word)) {
        const std::size_t offset = word.size() - value.size();
        if (parsed.links.count(value) && value.find('@') != std::string_view::npos)
            found.emplace_back(offset, offset + linkToken(value).size());
        if (reading == WordReading::schemeRequired && parsed.addresses.count(value)) {
            address = value;
            reading = WordReading::address;
        }
        if (reading == WordReading::schemeRequired && parsed.repositories.count(value)) {
            const RepositoryAddressPart part = repositoryAddressPart(value);
            address = value.substr(part.offset);
            reading = part.reading;
        }
    }
    const std::size_t offset = word.size() - address.size();
    for (const UserInfo& info : argumentCredentials(address, reading))
        found.push_back(secretOf(address.substr(info.begin, info.end - info.begin), offset + info.begin));
    return found;
}

}  // namespace

void rememberCommandLineSecrets(int argc, const char* const argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.starts_with(kTokenWord)) rememberSentCredentials(tokenCredentials(word.substr(kTokenWord.size())));
        else rememberArgumentSecrets(word);
    }
}

void rememberParsedSecrets(const ParsedSecretWords& parsed) {
    for (const std::string& address : parsed.addresses) rememberArgumentSecrets(address, WordReading::address);
    for (const std::string& repository : parsed.repositories) rememberRepositorySecrets(repository);
    for (const std::string& link : parsed.links)
        if (link.find('@') != std::string::npos) rememberRunSecret(linkToken(link));
}

void hideCommandLineSecrets(int argc, char* argv[], const ParsedSecretWords& parsedWords) {
    const ParsedLookup parsed(parsedWords);
    for (int i = 1; i < argc; ++i)
        for (const auto& [begin, end] : secretsOfWord(argv[i], parsed)) std::memset(argv[i] + begin, '*', end - begin);
}

}  // namespace zol
