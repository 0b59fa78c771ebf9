// Option tables with their help texts, and the version and help answers.
#include "client/options.h"

#include "process/environment.h"

#include <boost/program_options/parsers.hpp>
#include <boost/program_options/positional_options.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace po = boost::program_options;

namespace zol {

namespace {

// The tables subtract their third argument from this to place the descriptions. With 74 that is 80
// - 74 = column 6, too narrow for an option name, so each name gets its own line with the text
// below it. With 40 the names may take up to half the line. Boost requires the third argument to
// be less than 79 here.
constexpr unsigned kLineLength = 80;

// Boost treats each "\n" in an option's text as the start of a new paragraph and wraps each
// paragraph by itself, so these hand-made breaks survive in the help.
const char* const kRepoText =
    "Specifies the type of source repository, expressed in the following form:\n"
    "  type[:path]\n"
    "Where 'type' could be \"git\", \"svn\", or \"p4\" and 'path' is an optional local path to the repository.";
const char* const kLinkText =
    "Specifies an external service to link to, expressed in the following form:\n"
    "  [token@]type\n"
    "Where 'type' could be \"codecov\", \"codeclimate\", or \"coveralls\" and 'token' is an optional API access "
    "token.";
const char* const kBuildTimesText =
    "Specifies the total clock-time of the build that produced the content being pushed,\n"
    "expressed in the following form:\n"
    "  start-time:end-time\n"
    "Where 'start-time' and 'start-time' are Posix-times.";
const char* const kRunPushText =
    "Push the result file to an absolute or relative to the default URL\n"
    "(specified via previous call to 'vorlandix config') of a Space along\n"
    "with optional upload instructions, all expressed in the following form:\n"
    "  credentials@domain/project/space[?how][#[name][/path-to]]\n"
    "Where 'how' could be one of the following values:\n"
    "  full   : creates a new complete result set.\n"
    "  start  : creates a new partial result set.\n"
    "  add    : adds to an existing partial result set.\n"
    "  finish : completes an existing partial result set.\n"
    "  no     : do not upload.\n"
    "and 'name' is the remote result set name.";

// The three descriptions serve both the `commands` table and `printHelp`, so a change here shows
// in both.
const char* const kConfigDescription = "Get and set default global options.";
const char* const kPushDescription = "Push existing result file(s) to a Space.";
const char* const kRunDescription = "Run a schema file and push the results to a Space.";

// From here on the texts go to the stream as they are, without Boost's wrapping: their indentation
// and line lengths are final and have to fit the terminal by hand.
const char* const kConfigUsage =
    "Usage: vorlandix config [<option-name> [<value>]]";
const char* const kConfigArguments =
    "  <option-name>\n"
    "      One of the following global options:\n"
    "        url     : absolute URL formatted as [credentials@]domain[/project[/space]]\n"
    "        project : project name\n"
    "        space   : space name";
const char* const kConfigValue =
    "  <value>\n"
    "      The option's value. When omitted will print the current.";
const char* const kPushFiles =
    "  <files>\n"
    "      One or more files to push. Each entry may optionally be\n"
    "      organized in a 'folder', simply attached (via '+' prefix), and/or\n"
    "      have associated 'metadata', specified in the following way:\n"
    "        [[folder]][+]/path/file[{metadata}]\n"
    "      In addition the <files> to push could be specified, line separated,\n"
    "      via a separate 'options-file' the following way:\n"
    "        @/path/options-file";
const char* const kPushUrl =
    "  <url>\n"
    "      Absolute or relative to the default URL (specified via previous call\n"
    "      to 'vorlandix config') of a Space along with optional upload instructions,\n"
    "      all expressed in the following form:\n"
    "        credentials@domain/project/space[?how][#[name][/path-to]]\n"
    "      Where 'how' could be one of the following values:\n"
    "        full   : creates a new complete result set (default).\n"
    "        start  : creates a new partial result set.\n"
    "        add    : adds to an existing partial result set.\n"
    "        finish : completes an existing partial result set.\n"
    "      'name' is the remote result set name and 'path-to' is a folder path in\n"
    "      the result set.";
const char* const kRunUrl =
    "  <url>\n"
    "      Absolute URL of a schema file along with optional schema path, all\n"
    "      expressed in the following form:\n"
    "        file://host/path/to/schemafile[#/path-to]\n"
    "      Where 'path-to' is a suite or folder path in the schema.";

}  // namespace

OptionTables::OptionTables()
    : generic("", kLineLength, 40),
      push("", kLineLength, 74),
      run("", kLineLength, 74),
      common("", kLineLength, 74),
      hidden("", kLineLength, 40),
      commands("", kLineLength, 40) {
    using Texts = std::vector<std::string>;
    // The vector type lets "nameless" collect any number of words: the command, its files and its
    // URL all land there in the order given.
    generic.add_options()
        ("help,h", "Print help message")
        ("version,v", "Print version information")
        ("nameless", po::value<Texts>()->composing(), "Commands and its arguments");
    // "link" is a vector and may be given several times, one value each time. The plain string
    // options may be given once; a second "--repo" makes Boost raise an error.
    push.add_options()
        ("repo", po::value<std::string>(), kRepoText)
        ("link", po::value<Texts>()->composing(), kLinkText)
        ("build-url", po::value<std::string>(), "Specifies the URL of the build that produced the content being pushed.")
        ("build-status", po::value<std::string>(),
         "Specifies the status of the build that produced the content being pushed.\n"
         "Allowed values are \"success\", \"failure\", or \"error\".")
        ("build-times", po::value<std::string>(), kBuildTimesText)
        ("message", po::value<std::string>(), "Specifies a textual description to associate with the pushed content.")
        ("command,c", po::value<std::string>(),
         "Specifies a command to execute before anything else and propagate its exit code on completion.");
    // "push" and "timeout" have defaults, so both are present in the parsed map even when the user
    // gave neither. A count cannot tell whether they were given; only the value's `defaulted()`
    // can.
    run.add_options()
        ("output,o", po::value<std::string>(), "Name of the local output XML result file.")
        ("push,p", po::value<std::string>()->default_value("full"), kRunPushText)
        ("timeout", po::value<std::uint32_t>()->default_value(0),
         "Specifies a watchdog timeout (in seconds) per single execution step.");
    // Switches without a value type take no word after them: in "--dry a.xml" the file stays a
    // positional word.
    common.add_options()
        ("dry", "Dry processing, validates the input without uploading.")
        ("verbose", "Print detailed progress messages.");
    // Parsed like the other options but left out of every help topic.
    hidden.add_options()
        ("metrics", "Print metrics information");
    // Not among the tables `parseCommandLine` joins, because commands arrive as positional words.
    // Joined there, its "push" would clash with the `run` option of the same name.
    commands.add_options()
        ("config", kConfigDescription)
        ("push", kPushDescription)
        ("run", kRunDescription);
}

namespace {

// Boost's parser takes each word off the front of the list it works through, at the cost of the
// whole list. It is given the words a few at a time instead: the style parser it asks first, at
// the start of every word, tops the list up before it runs short, so that an option still finds
// its value after it, and hands over all the words when the next one is the terminator "--".
// Boost parses every word itself; only the list stays short.
class WordFeed {
public:
    // Skips the program name. With an argc of 0 both pointers stay at argv and there is nothing to
    // feed.
    WordFeed(int argc, const char* const argv[]) : next_(argv + std::min(argc, 1)), end_(argv + std::max(argc, 0)) {}

    // Boost's loop runs only while its list has words, so the feed must hand over the first batch
    // itself. An empty result means that the command line has no words at all.
    std::vector<std::string> firstWords() {
        std::vector<std::string> words;
        topUp(words);
        return words;
    }

    // Called by Boost at the start of each word, before its own style parsers look at it.
    std::vector<po::option> operator()(std::vector<std::string>& words) {
        // The first call comes with the list itself; later lists of one word are Boost asking
        // whether an option's value looks like an option.
        if (!list_) list_ = &words;
        // A one-word probe list must not be topped up, or real words would be lost in it. Once the
        // source is used up, there is nothing left to do for the main list either.
        if (&words != list_ || next_ == end_) return {};
        // Boost takes everything in the list behind "--" as positional and empties the list, which
        // ends its loop. Words still waiting in the feed at that moment would never be parsed.
        if (words.front() == "--") {
            words.insert(words.end(), next_, end_);
            next_ = end_;
        } else if (words.size() < kLow) {
            topUp(words);
        }
        // An empty result says that no option was recognised here. If the list has grown, Boost
        // starts again with the same first word; the second call then finds the list full or the
        // source used up, changes nothing, and Boost's own parsers get the word. Growing the list
        // on every call would never let them run.
        return {};
    }

private:
    // An option word and the values it takes are far fewer than kLow words.
    static constexpr std::size_t kLow = 16;
    // The gap to `kLow` keeps top-ups rare: a list that has shrunk to 15 words gets 49 more, which
    // then last for a good while.
    static constexpr std::size_t kHigh = 64;

    void topUp(std::vector<std::string>& words) {
        // The subtraction cannot wrap around, since the list is either empty or shorter than
        // `kLow` here. Near the end of the arguments the second term limits the count.
        const std::size_t count = std::min<std::size_t>(kHigh - words.size(), end_ - next_);
        words.insert(words.end(), next_, next_ + count);
        next_ += count;
    }

    // The next word to hand over; it only moves forward, so each word is fed once and in order.
    const char* const* next_;
    const char* const* end_;
    // Used only to compare addresses, never to read the list through it.
    const std::vector<std::string>* list_ = nullptr;
};

}  // namespace

// All commands share this one parse, so an option of `run` is accepted on a `push` line as well.
// An unknown option raises an error.
po::variables_map parseCommandLine(int argc, const char* const argv[], const OptionTables& tables) {
    po::options_description all;
    all.add(tables.generic).add(tables.push).add(tables.run).add(tables.common).add(tables.hidden);
    po::positional_options_description positional;
    // -1 sets no limit on the number of positional words.
    positional.add("nameless", -1);
    // No grouping of short options, no abbreviated long options.
    const int style = po::command_line_style::allow_long | po::command_line_style::long_allow_adjacent |
                      po::command_line_style::long_allow_next | po::command_line_style::allow_short |
                      po::command_line_style::allow_dash_for_short | po::command_line_style::short_allow_adjacent |
                      po::command_line_style::short_allow_next;
    // Has to outlive `run()`, which calls it through the reference below. `std::ref` matters
    // because Boost copies the parser it is given: copies would each keep their own position and
    // could feed the same words again.
    WordFeed feed(argc, argv);
    po::variables_map options;
    po::store(po::command_line_parser(feed.firstWords())
                  .options(all)
                  .positional(positional)
                  .style(style)
                  .extra_style_parser(std::ref(feed))
                  .run(),
              options);
    // Raises the errors that Boost leaves until all values are stored, such as a missing required
    // option.
    po::notify(options);
    return options;
}

// The whole word must match, and a name holds no '=', so the first one splits: "AB=x=y" sets AB to
// "x=y", and "AB=" sets it to an empty text. "A=1" stays because its name is too short, and
// "logs/a=b.xml" because '/' cannot be in a name.
void applyNameValueArguments(std::vector<std::string>& words) {
    static const boost::regex pattern(R"(([_[:alpha:]][_[:alnum:]]+)=(.*))");
    std::vector<std::string> kept;
    std::vector<std::pair<std::string, std::string>> variables;
    for (auto& word : words) {
        boost::smatch match;
        // The match points into `word`, so both parts are copied out with `str()`.
        if (boost::regex_match(word, match, pattern)) variables.emplace_back(match[1].str(), match[2].str());
        else kept.push_back(std::move(word));
    }
    // The kept words were moved out of the old list, which is replaced as a whole; their order
    // stays the same.
    words = std::move(kept);
    setEnvironmentVariables(variables);
}

void printVersion(std::ostream& out) {
    out << "Vorlandix Client, version " << kClientVersion << std::endl;
    out << "Copyright (c) Vorlandix developers. All rights reserved." << std::endl;
}

// An unknown topic is no error: it gets just the closing line about the web site.
void printHelp(std::ostream& out, const OptionTables& tables, const std::string& topic) {
    out << std::endl;
    if (topic.empty()) {
        out << "Usage: vorlandix [--version] [--help] <command> [<args>]" << std::endl << std::endl;
        out << "Commands: " << std::endl;
        out << "  config\t" << kConfigDescription << std::endl;
        out << "  push\t\t" << kPushDescription << " (default)" << std::endl;
        out << std::endl;
        out << "See 'vorlandix help <command>' to read about a specific command." << std::endl;
    } else if (topic == "config") {
        out << kConfigDescription << std::endl << std::endl;
        out << kConfigUsage << std::endl;
        out << kConfigArguments << std::endl;
        out << kConfigValue << std::endl;
    } else if (topic == "push" || topic == "publish") {
        out << kPushDescription << std::endl << std::endl;
        out << "Usage: vorlandix push [options] [<files>] [<url>]" << std::endl;
        out << tables.push << tables.common;
        out << kPushFiles << std::endl;
        out << kPushUrl << std::endl;
    } else if (topic == "run") {
        out << kRunDescription << std::endl << std::endl;
        out << "Usage: vorlandix run [options] <url>" << std::endl;
        out << tables.run << tables.common;
        out << kRunUrl << std::endl;
    }
    out << std::endl;
    out << "For more information about Vorlandix, visit " << kWebSite << "." << std::endl;
}

}  // namespace zol
