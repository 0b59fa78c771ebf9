// Command dispatch, the config command, exit statuses and the failure handler.
#include "client/client.h"

#include "client/command_line_secrets.h"
#include "client/options.h"
#include "config/config.h"
#include "config/url.h"
#include "credentials/run_secrets.h"
#include "files/file_replacement.h"
#include "process/process.h"
#include "push/push.h"
#include "push/run.h"
#include "system/messages.h"
#include "system/product.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>

namespace po = boost::program_options;

namespace zol {

namespace {

// An option that was not given and one given as empty text both read as empty here. Where the
// difference matters, the caller tests count() itself, as pushRequest does for build-times. The
// option must be stored as a std::string, or as() throws.
std::string optionText(const po::variables_map& options, const char* name) {
    if (!options.count(name)) return {};
    return options[name].as<std::string>();
}

void pushCommand(Config& config, const std::string& urlText, const po::variables_map& options,
                 const std::vector<std::string>& entries) {
    Messages messages(std::cout);
    runPush(config, pushRequest(options, urlText, entries), messages);
}

// The words still hold "config" itself at index 0. One or two words only print the configuration,
// and a name in the second is merely checked; three words set and save the value first and then
// print.
void configCommand(Config& config, const std::vector<std::string>& words, const po::variables_map& options) {
    if (words.size() >= 4)
        throw std::runtime_error("Invalid number of arguments specified. See 'vorlandix help config'.");
    if (words.size() >= 2 && words[1] != "url" && words[1] != "project" && words[1] != "space")
        throw std::runtime_error("Invalid option name specified. See 'vorlandix help config'.");
    if (words.size() == 3) {
        const std::string& name = words[1];
        // Asked before set(), so a refused server leaves the configuration in memory as it was.
        if (name == "url")
            if (const std::optional<std::string> refusal = config.serverNotSaved()) throw std::runtime_error(*refusal);
        if (!config.set(name, words[2]))
            throw std::runtime_error("Invalid option value specified. See 'vorlandix help config'.");
        // Without any file to save into, the setting lasts for this run and the command goes on; a
        // file that does not take it is an error, or the user would take the setting for kept.
        std::string reason;
        if (config.save(&reason) == SaveResult::failed)
            throw std::runtime_error("Unable to save the configuration file \"" + config.filePath + "\" because " +
                                     reason + ".");
        for (const std::string& note : config.notes) Messages(std::cout).line("Note: " + note);
        // Inside CI, naming the server opens the build's result set.
        if (name == "url" && config.has("ci.build") && !config.get("project").empty() &&
            !config.get("space").empty())
            pushCommand(config, "?start", options, {});
    }
    config.print(std::cout, false);
}

// Expects the command's name as the first word, which handleCommandLine puts there for an implied
// push. The shell command's status leaves through the reference as well as the return value,
// because a push that throws returns nothing and runClient still needs the status.
int pushDispatch(Config& config, std::vector<std::string> words, const po::variables_map& options,
                 int& commandStatus) {
    const std::clock_t started = std::clock();
    if (options.count("command")) {
        // The command may write to the same output, so what is buffered here has to go out before
        // it starts.
        std::cout.flush();
        commandStatus = runShellCommand(options["command"].as<std::string>());
    }
    std::string urlText;
    // Only the last word can be the target: "push a.xml ?start" gives the URL "?start" and the
    // entry a.xml. The test comes after the command has run, since isPushUrlArgument looks at the
    // disk and a file the command has just made then counts as an entry.
    words.erase(words.begin());
    if (!words.empty() && isPushUrlArgument(words.back())) {
        urlText = words.back();
        words.pop_back();
    }
    pushCommand(config, urlText, options, words);
    if (options.count("metrics"))
        std::cout << "Metric: Total push time : " << processorMilliseconds(started) << " msec" << std::endl;
    // A push that succeeds does not hide a failed command: its status becomes the exit status.
    return commandStatus;
}

int runDispatch(Config& config, const std::vector<std::string>& words, const po::variables_map& options) {
    if (words.size() > 2)
        throw std::runtime_error("Invalid number of arguments specified. See 'vorlandix help run'.");
    const std::clock_t started = std::clock();
    RunRequest request;
    request.url = words.size() == 2 ? words[1] : std::string();
    request.output = optionText(options, "output");
    request.pushTarget = runPushTarget(options);
    // Read without a count() test, so the option table has to give timeout a default; as() throws
    // on a missing value.
    request.timeoutSeconds = options["timeout"].as<std::uint32_t>();
    request.dry = optionFlag(options, "dry");
    request.verbose = optionFlag(options, "verbose");
    request.metrics = optionFlag(options, "metrics");
    Messages messages(std::cout);
    runCommand(config, request, messages, std::cerr);
    if (options.count("metrics"))
        std::cout << "Metric: Total run time : " << processorMilliseconds(started) << " msec" << std::endl;
    return 0;
}

// The push's target word, when the last argument of a push names one. Any first word other
// than a command's name is the first argument of an implied push.
const std::string* pushTargetWord(const std::vector<std::string>& words) {
    // Needs at least one word, and callers must sort out config and run first, whose arguments
    // would pass for those of an implied push. With "push" alone there is no target; with "?start"
    // alone the first word is itself the target. The pointer reaches into words and lasts only
    // until that vector changes.
    const bool named = words.front() == "push" || words.front() == "publish";
    if (words.size() <= (named ? 1u : 0u) || !isPushUrlArgument(words.back())) return nullptr;
    return &words.back();
}

// The words that name a server, which the parse alone tells apart from file names, the
// repository word and the coverage links with their tokens.
ParsedSecretWords parsedSecretWords(const std::vector<std::string>& words, const po::variables_map& options) {
    ParsedSecretWords parsed;
    if (options.count("link")) parsed.links = options["link"].as<std::vector<std::string>>();
    if (options.count("build-url")) parsed.addresses.push_back(optionText(options, "build-url"));
    if (options.count("repo")) parsed.repositories.push_back(optionText(options, "repo"));
    // The options above are gathered before this return because they can be given without any
    // word.
    if (words.empty()) return parsed;
    const std::string& command = words.front();
    if (command == "config") {
        if (words.size() == 3 && words[1] == "url") parsed.addresses.push_back(words[2]);
    } else if (command == "run") {
        if (words.size() == 2) parsed.addresses.push_back(words[1]);
        // The default target is "?full", which names no server, so only a target the user gave is
        // gathered.
        if (options.count("push") && !options["push"].defaulted()) parsed.addresses.push_back(runPushTarget(options));
    } else if (const std::string* target = pushTargetWord(words)) {
        parsed.addresses.push_back(*target);
    }
    return parsed;
}

// Whether the push's file: target, or the run's output or file: push target, is the client's own
// standard output, which then holds the report alone.
bool reportGoesToStandardOutput(const Config& config, const std::vector<std::string>& words,
                                const po::variables_map& options) {
    // Called with at least one word, and with the configuration loaded, since a target is resolved
    // against the configured server before its scheme is looked at. A dry push or run answers no
    // at once.
    if (optionFlag(options, "dry")) return false;
    const auto isStandardOutput = [&config](const std::string& urlText) {
        const Url url(urlText, config.get("url"));
        return url.scheme == "file" && namesStandardOutput(url.localPath());
    };
    const std::string& command = words.front();
    if (command == "config") return false;
    if (command == "run") {
        const std::string output = optionText(options, "output");
        return (!output.empty() && namesStandardOutput(output)) || isStandardOutput(runPushTarget(options));
    }
    const std::string* target = pushTargetWord(words);
    return target && isStandardOutput(*target);
}

// The order of the steps matters. Secrets are remembered before the parse, so that a parse error
// quoting an argument is already masked when reportFailure shows it. The second round needs the
// parsed words, and hiding the command line comes after the parse has read argv.
int handleCommandLine(int argc, char* argv[], int& commandStatus) {
    const OptionTables tables;
    rememberCommandLineSecrets(argc, argv);
    const po::variables_map options = parseCommandLine(argc, argv, tables);

    std::vector<std::string> words;
    if (options.count("nameless")) words = options["nameless"].as<std::vector<std::string>>();
    if (options.count("version") || (!words.empty() && words.front() == "version")) {
        printVersion(std::cout);
        return 0;
    }
    applyNameValueArguments(words);
    const ParsedSecretWords parsed = parsedSecretWords(words, options);
    rememberParsedSecrets(parsed);
    // Every user of the machine may read the command line of a running push.
    hideCommandLineSecrets(argc, argv, parsed);
    if (options.count("help") || words.empty() || words.front() == "help") {
        std::string topic;
        // Both "push --help" and "help push" give the topic "push"; without any word the topic is
        // empty.
        if (options.count("help")) topic = words.empty() ? "" : words[0];
        else topic = words.size() > 1 ? words[1] : "";
        printHelp(std::cout, tables, topic);
        return 0;
    }

    // Version and help are answered above, so they work without the configuration being loaded.
    Config config;
    // Has to come before the first message, or a warning would land in the report on standard
    // output.
    if (reportGoesToStandardOutput(config, words, options)) sendMessagesToStandardError();
    Messages messages(std::cout);
    for (const std::string& warning : config.warnings) messages.line("Warning: " + warning);
    const std::string& command = words.front();
    if (command == "config") {
        configCommand(config, words, options);
        return 0;
    }
    if (command == "run") return runDispatch(config, words, options);
    // "vorlandix a.xml" becomes "push a.xml", so pushDispatch can drop the first word in either
    // case. The insert may move the words, so the reference command must not be used after it.
    if (command != "push" && command != "publish") words.insert(words.begin(), "push");
    return pushDispatch(config, words, options, commandStatus);
}

void reportFailure(const std::string& message) {
    // Sends buffered output out first, so the failure comes after it where both streams share a
    // terminal or log.
    std::cout.flush();
    // Messages may quote URLs from the command line, the configuration or the server, and
    // libcurl or the server may quote a secret of the run.
    std::cerr << std::endl << "Unable to proceed. " << shownText(message) << std::endl;
    if (std::getenv("CI"))
        std::cerr << "For more information about Vorlandix, visit " << kWebSite << "." << std::endl;
}

}  // namespace

// A switch with a default counts as present even when the user left it out, so for a stored bool
// the value decides and not the presence. An option of another type is on as soon as it is there.
bool optionFlag(const po::variables_map& options, const char* name) {
    if (!options.count(name)) return false;
    const auto& value = options[name].value();
    if (value.type() == typeid(bool)) return boost::any_cast<bool>(value);
    return true;
}

PushRequest pushRequest(const po::variables_map& options, const std::string& urlText,
                        const std::vector<std::string>& entries) {
    PushRequest request;
    request.url = urlText;
    request.entries = entries;
    request.dry = optionFlag(options, "dry");
    request.verbose = optionFlag(options, "verbose");
    request.metrics = optionFlag(options, "metrics");
    request.repo = optionText(options, "repo");
    if (options.count("link")) request.links = options["link"].as<std::vector<std::string>>();
    request.buildUrl = optionText(options, "build-url");
    request.buildStatus = optionText(options, "build-status");
    // Set only when given, so the request can tell missing build times from empty ones.
    if (options.count("build-times")) request.buildTimes = optionText(options, "build-times");
    request.message = optionText(options, "message");
    return request;
}

// Tells a push's target from a result entry by the shape of the word, and by the disk when the
// shape says nothing. The tests run from the surest sign to the weakest, so their order decides
// the doubtful cases.
bool isPushUrlArgument(const std::string& argument) {
    const std::string beforeMetadata = argument.substr(0, argument.find('{'));
    const auto first = beforeMetadata.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::string text = beforeMetadata.substr(first, beforeMetadata.find_last_not_of(" \t") - first + 1);
    // Any metadata or outer blanks make the word an entry: "a.log{lint}" is cut to "a.log", 5
    // characters against 11, and is no URL.
    if (text.size() != argument.size()) return false;
    if (text.front() == '[' || text.front() == '@' || text.front() == '+' || text.find('*') != std::string::npos)
        return false;
    if (boost::istarts_with(text, "file:") || boost::istarts_with(text, "http:") || boost::istarts_with(text, "https:"))
        return true;
    if (text.find_first_of("?#") != std::string::npos) return true;
    boost::system::error_code error;
    const boost::filesystem::path path(text);
    // A bare word is a URL unless it is an existing regular file or ends in .xml in any case. A
    // missing report.XML thus stays an entry, while a folder or an unknown name is taken for a
    // target.
    return !boost::filesystem::is_regular_file(path, error) &&
           boost::algorithm::to_lower_copy(path.extension().string()) != ".xml";
}

// Gives the mode words the form of a URL query: "finish#x" becomes "?finish#x", and other text,
// such as a full address, passes unchanged. The push option needs a default in the table, as it is
// read without a count() test.
std::string runPushTarget(const po::variables_map& options) {
    if (options["push"].defaulted()) return "?full";
    static const boost::regex mode(R"(\s*(full|start|add|finish|no)(#.*)?\s*$)");
    const std::string target = options["push"].as<std::string>();
    return boost::regex_match(target, mode) ? "?" + target : target;
}

int runClient(int argc, char* argv[]) {
    // Lives outside the try block so that it outlasts an exception thrown after the command has
    // run.
    int commandStatus = 0;
    try {
        return handleCommandLine(argc, argv, commandStatus);
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, from which bad_alloc
        // derives.
        reportFailure("Not enough memory to go on.");
    } catch (const std::exception& failure) {
        reportFailure(failure.what());
    } catch (...) {
        reportFailure("An unexpected failure occurred.");
    }
    // Reached only after a failure. If the command ended with 3 and the push then failed, the exit
    // status is 3; with no command, or one that ended with 0, it is 2.
    return commandStatus != 0 ? commandStatus : 2;
}

}  // namespace zol
