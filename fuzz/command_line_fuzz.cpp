// Command-line words (one per line) through the option tables and the reading of a push's
// options, as the client does before it runs a command, and the overwriting of the secrets in the
// words after. Option errors are the client's normal failures; anything else escaping, or a
// crash, is a finding.
#include "fuzz_support.h"

#include "client/client.h"
#include "client/command_line_secrets.h"
#include "client/options.h"
#include "credentials/url_credentials.h"
#include "credentials/user_password.h"
#include "repo/repository_spec.h"

#include <boost/program_options/errors.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace po = boost::program_options;

namespace {

// Occurrences of `part` in `text`, overlapping ones included.
std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"vorlandix"};
    for (std::string_view rest = zol::fuzz::bytesOf(data, size); !rest.empty();)
        words.emplace_back(zol::fuzz::splitHead(rest));
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);

    static const zol::OptionTables tables;
    po::variables_map options;
    try {
        options = zol::parseCommandLine(static_cast<int>(words.size()), argv.data(), tables);
    } catch (const po::error&) {
        return 0;
    }
    std::vector<std::string> nameless;
    if (options.count("nameless")) nameless = options["nameless"].as<std::vector<std::string>>();
    for (const std::string& word : nameless) (void)zol::isPushUrlArgument(word);
    (void)zol::pushRequest(options, nameless.empty() ? "" : nameless.front(), nameless);
    (void)zol::runPushTarget(options);

    // Each word (as far as the system passes it, up to a NUL byte) keeps its length, and shows
    // each of its passwords less often than before (a user name may hold the same letters).
    std::vector<std::string> given, hidden;
    for (const std::string& word : words) given.emplace_back(word.c_str());
    hidden = given;
    std::vector<char*> writable;
    for (std::string& word : hidden) writable.push_back(word.data());
    // The positional words taken as server addresses, which may leave out their scheme, and the
    // repository word, whose svn address may too.
    zol::ParsedSecretWords parsed{nameless, {}, {}};
    if (options.count("repo")) parsed.repositories.push_back(options["repo"].as<std::string>());
    zol::hideCommandLineSecrets(static_cast<int>(writable.size()), writable.data(), parsed);
    for (std::size_t i = 1; i < given.size(); ++i) {
        const std::string_view before = given[i], after = writable[i];
        if (after.size() != before.size()) zol::fuzz::fail("a word changed its length", before);
        const bool address = std::find(nameless.begin(), nameless.end(), before) != nameless.end();
        const bool repository =
            !address && std::find(parsed.repositories.begin(), parsed.repositories.end(), before) != parsed.repositories.end();
        const zol::RepositoryAddressPart part =
            repository ? zol::repositoryAddressPart(before)
                       : zol::RepositoryAddressPart{0, address ? zol::WordReading::address : zol::WordReading::schemeRequired};
        const std::string_view read = before.substr(part.offset);
        for (const zol::UserInfo& info : zol::argumentCredentials(read, part.reading)) {
            const std::string password = zol::splitUserPassword(read.substr(info.begin, info.end - info.begin)).password;
            if (password.size() > 3 && password.find('*') == std::string::npos &&
                occurrences(after, password) >= occurrences(before, password))
                zol::fuzz::fail("a password stays in its word", before);
        }
    }
    return 0;
}
