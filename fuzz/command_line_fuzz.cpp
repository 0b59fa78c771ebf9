// Command-line words (one per line) through the option tables and the reading of a push's
// options, as the client does before it runs a command. Option errors are the client's normal
// failures; anything else escaping, or a crash, is a finding.
#include "fuzz_support.h"

#include "client/client.h"
#include "client/options.h"

#include <boost/program_options/errors.hpp>

#include <string>
#include <vector>

namespace po = boost::program_options;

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
    return 0;
}
