/*
 * Checks how the words of a command line become settings: which argument is a push target, which
 * words go to the environment, and what the option parser makes of the rest. The functions are
 * called in this process, so no client is started. The option tests build an argv, parse it with
 * an OptionTables and read the resulting map, directly or through pushRequest and runPushTarget.
 * LongLine serves the two tests that repeat each case at every place of a long line, one for
 * accepted words and one for errors.
 */
#include "client/client.h"
#include "client/options.h"
#include "client/startup.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace fs = boost::filesystem;

namespace {

TEST(PushUrlArgument, DecidesBetweenUrlAndEntry) {
    // The files have to exist while the cases run: the path in `existing` has no extension, so the
    // file on disk is what makes it an entry. The bare "results" case needs the opposite, a
    // working directory without a file of that name.
    vxtest::TempDir dir;
    const std::string existing = dir.write("results", "<x/>").string();
    const std::string existingXml = dir.write("r.xml", "<x/>").string();
    struct {
        std::string argument;
        bool isUrl;
    } cases[] = {
        {"https://h/p/s", true},
        {"http://h/p/s", true},
        {"file:out.xml", true},
        {"FILE:out.xml", true},        // a scheme in any letter case
        {"HTTPS://h/p/r.xml", true},
        {"results.xml", false},        // names an entry, missing or not
        {"RESULTS.XML", false},
        {"results", true},             // no such file: a space relative to the default
        {"proj/space?add", true},
        {"#build.7", true},
        {"dir/r.xml?x", true},
        {existing, false},             // an existing file without extension
        {existingXml, false},
        {"[folder]r.json", false},
        {"@list.txt", false},
        {"+attachment.log", false},
        {"reports/*.json", false},
        {"https://h/*", false},
        {"r.json{meta}", false},
        {"https://h/p{x}", false},
        {" https://h/p", false},       // surrounding blanks
        {"https://h/p\t", false},
        {"", false},
        {"   ", false},
    };
    // The argument is printed between quotes so that a failure with blanks or an empty text stays
    // readable.
    for (const auto& c : cases) EXPECT_EQ(zol::isPushUrlArgument(c.argument), c.isUrl) << "'" << c.argument << "'";
}

TEST(NameValueArguments, OnlyWholeNamesOfTwoCharactersOrMore) {
    vxtest::ScopedEnv env;
    // Values inherited from the caller would blur the result; an inherited X, for one, would fail
    // the last check although X=1 was left alone.
    env.unset("VX_A").unset("_B").unset("X");
    std::vector<std::string> words{"push", "VX_A=1=2", "X=1", "r.xml", "_B=", "9A=x", "a-b=c", "VX_A=last"};
    zol::applyNameValueArguments(words);
    // Words taken as variables leave the list and the others keep their order. X is too short a
    // name, 9A starts with a digit and a-b holds a hyphen, so those three stay as ordinary words.
    EXPECT_EQ(words, (std::vector<std::string>{"push", "X=1", "r.xml", "9A=x", "a-b=c"}));
    ASSERT_NE(std::getenv("VX_A"), nullptr);
    // VX_A is given twice, and the later word wins over "1=2".
    EXPECT_STREQ(std::getenv("VX_A"), "last");
    ASSERT_NE(std::getenv("_B"), nullptr);
    // An empty value still sets the variable, which differs from leaving it unset.
    EXPECT_STREQ(std::getenv("_B"), "");
    EXPECT_EQ(std::getenv("X"), nullptr);
}

TEST(ExecutablePath, IsTheRunningProgram) {
    const std::string path = zol::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::path(path).is_absolute());
    // Compares the files themselves and not the spelling of their paths, so a symbolic link on the
    // way does no harm. It needs a mounted /proc.
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

TEST(Options, ParsingStyle) {
    const zol::OptionTables tables;
    // Mixes the accepted forms: a value joined to its short option, one after "=", one as the next
    // word, and an option given twice. "last" follows --dry to show that a switch takes no value
    // from the next word.
    const char* argv[] = {"vorlandix", "-cexit 1", "--push=add#n", "-o", "out.xml", "--link", "a", "--link=b",
                          "word", "--dry", "last"};
    const auto options = zol::parseCommandLine(std::size(argv), argv, tables);
    EXPECT_EQ(options["command"].as<std::string>(), "exit 1");
    EXPECT_EQ(options["push"].as<std::string>(), "add#n");
    // defaulted() tells a value given on the line from one filled in by the tables, which as()
    // alone cannot.
    EXPECT_FALSE(options["push"].defaulted());
    EXPECT_EQ(options["output"].as<std::string>(), "out.xml");
    EXPECT_EQ(options["link"].as<std::vector<std::string>>(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(options["nameless"].as<std::vector<std::string>>(), (std::vector<std::string>{"word", "last"}));
    EXPECT_EQ(options.count("dry"), 1u);
    EXPECT_EQ(options.count("metrics"), 0u);
    // Not given here, so the value comes from the tables. as() throws unless the type is exactly
    // the stored one, so this line fixes the type as well as the zero.
    EXPECT_EQ(options["timeout"].as<std::uint32_t>(), 0u);
}

// Lines far longer than a few words: the words of each case stand at every place among plain
// entries, so that an option and its value, or the terminator and what follows it, meet every
// border inside the parse. The meaning is that of a short line.
class LongLine {
public:
    static constexpr std::size_t kEntries = 100;

    LongLine() {
        for (std::size_t i = 0; i < kEntries; ++i) entries_.push_back("r" + std::to_string(i) + ".xml");
    }

    // The entries with `words` after the first `place` of them.
    std::vector<std::string> with(const std::vector<std::string>& words, std::size_t place) const {
        // `place` must not exceed kEntries, or the iterator passes the end. Place 2 with {"--dry"}
        // gives r0.xml, r1.xml, --dry, r2.xml and so on, 101 words in all.
        std::vector<std::string> line(entries_.begin(), entries_.begin() + place);
        line.insert(line.end(), words.begin(), words.end());
        line.insert(line.end(), entries_.begin() + place, entries_.end());
        return line;
    }

    boost::program_options::variables_map parse(const std::vector<std::string>& words, std::size_t place) const {
        // argv points into these strings, so the line must stay alive and unchanged until the
        // parse returns.
        const std::vector<std::string> line = with(words, place);
        std::vector<const char*> argv{"vorlandix"};
        for (const auto& word : line) argv.push_back(word.c_str());
        return zol::parseCommandLine(static_cast<int>(argv.size()), argv.data(), tables_);
    }

private:
    // One set of tables serves all parses of an object, so a parse that left a trace in them would
    // show up in a later one.
    zol::OptionTables tables_;
    std::vector<std::string> entries_;
};

TEST(Options, LongLinesKeepTheirMeaningWhereverTheOptionsStand) {
    using Texts = std::vector<std::string>;
    const struct {
        Texts words;
        Texts positional;                            // what the words add to the entries
        std::map<std::string, std::string> options;  // texts, and "dry" when it is given
        Texts links;
    } cases[] = {
        {{"--repo", "git"}, {}, {{"repo", "git"}}, {}},
        {{"--repo=git:src", "-cexit 3"}, {}, {{"repo", "git:src"}, {"command", "exit 3"}}, {}},
        {{"-c", "exit 1", "--dry"}, {}, {{"command", "exit 1"}, {"dry", ""}}, {}},
        {{"--link", "a@codecov", "x.xml", "--link=coveralls"}, {"x.xml"}, {}, {"a@codecov", "coveralls"}},
        {{"A_B=1", "--message", "night", "C_D=2"}, {"A_B=1", "C_D=2"}, {{"message", "night"}}, {}},
        {{"-"}, {"-"}, {}, {}},
        // After the terminator, words that look like options are entries.
        {{"--", "--dry", "-c", "--bogus"}, {"--dry", "-c", "--bogus"}, {}, {}},
        // An option's value may look like an option, as long as the tables do not name it.
        {{"--message", "--dry"}, {}, {{"message", "--dry"}}, {}},
        {{"--repo", "--"}, {}, {{"repo", "--"}}, {}},
        {{"--repo", "-x"}, {}, {{"repo", "-x"}}, {}},
        {{"-c", "--help"}, {}, {{"command", "--help"}}, {}},
    };
    const LongLine line;
    for (const auto& c : cases) {
        // The end is included: place 0 puts the words before all entries and place 100 after them,
        // which makes 101 parses for each case.
        for (std::size_t place = 0; place <= LongLine::kEntries; ++place) {
            SCOPED_TRACE(c.words.front() + " after " + std::to_string(place) + " entries");
            const auto options = line.parse(c.words, place);
            // Positional words keep their place among the entries. For the --link case at place 1
            // the list is r0.xml, x.xml, r1.xml and onwards, without the option words.
            EXPECT_EQ(options["nameless"].as<Texts>(), line.with(c.positional, place));
            for (const char* name : {"repo", "command", "message"}) {
                const auto expected = c.options.find(name);
                // Has to be an ASSERT: it leaves the test when an unexpected option turns up,
                // before `expected`, then the end iterator, is dereferenced below.
                ASSERT_EQ(options.count(name), expected != c.options.end() ? 1u : 0u) << name;
                if (options.count(name)) {
                    EXPECT_EQ(options[name].as<std::string>(), expected->second);
                }
            }
            EXPECT_EQ(options.count("dry"), c.options.count("dry"));
            // as() throws on an option that is absent, so a missing --link is read as an empty
            // list.
            EXPECT_EQ(options.count("link") ? options["link"].as<Texts>() : Texts(), c.links);
        }
    }
}

// The second case is the counterpart of "--repo -x" above: the tables name -c, so it is not taken
// as the value and --repo lacks one.
TEST(Options, LongLinesFailAsShortOnes) {
    const struct {
        std::vector<std::string> words;
        std::string error;
        bool last;  // the words end the line
    } cases[] = {
        {{"--bogus"}, "unrecognised option '--bogus'", false},
        {{"--repo", "-c"}, "the required argument for option '--repo' is missing", false},
        {{"--repo", "a", "--repo", "b"}, "option '--repo' cannot be specified more than once", false},
        {{"--repo"}, "the required argument for option '--repo' is missing", true},
    };
    const LongLine line;
    for (const auto& c : cases) {
        // A lone --repo lacks its value just at the end of the line; at any earlier place it would
        // take the next entry, such as r0.xml at place 0. Such a case starts at place 100 and runs
        // once.
        for (std::size_t place = c.last ? LongLine::kEntries : 0; place <= LongLine::kEntries; ++place) {
            SCOPED_TRACE(c.words.front() + " after " + std::to_string(place) + " entries");
            try {
                line.parse(c.words, place);
                // Records the failure and goes on, so the remaining places are still tried.
                ADD_FAILURE() << "no error";
            } catch (const std::exception& error) {
                EXPECT_EQ(error.what(), c.error);
            }
        }
    }
}

TEST(Options, PushRequestTakesTheSwitchesAndTexts) {
    const zol::OptionTables tables;
    const char* argv[] = {"vorlandix", "push", "--dry", "--link", "a@codecov", "--build-times", "1:2", "--message", "night"};
    const auto options = zol::parseCommandLine(std::size(argv), argv, tables);
    // The target and the entries are handed in by the caller. The word "push", which the parser
    // keeps among the nameless ones, must therefore not appear in request.entries.
    const zol::PushRequest request = zol::pushRequest(options, "?add", {"r.xml"});
    EXPECT_TRUE(request.dry);
    EXPECT_FALSE(request.metrics);
    EXPECT_FALSE(request.verbose);
    EXPECT_EQ(request.url, "?add");
    EXPECT_EQ(request.entries, (std::vector<std::string>{"r.xml"}));
    EXPECT_EQ(request.links, (std::vector<std::string>{"a@codecov"}));
    // An optional, so that build times not given can be told from an empty text; message and repo
    // are plain strings, and repo is empty when not given.
    EXPECT_EQ(request.buildTimes, std::optional<std::string>("1:2"));
    EXPECT_EQ(request.message, "night");
    EXPECT_TRUE(request.repo.empty());
}

// A known mode gets a "?" in front and is otherwise kept as typed, with its blanks or its "#"
// part: "add#nightly" becomes "?add#nightly". Other texts pass unchanged. "adding" merely starts
// like a mode, so it stays "adding".
TEST(RunPushTarget, ModesBecomeQueries) {
    const zol::OptionTables tables;
    struct {
        std::vector<const char*> arguments;
        std::string target;
    } cases[] = {
        {{}, "?full"},
        {{"--push=full"}, "?full"},
        {{"-p", "add#nightly"}, "?add#nightly"},
        {{"--push", " finish "}, "? finish "},
        {{"--push", "no"}, "?no"},
        {{"--push", "https://h/p/s?finish"}, "https://h/p/s?finish"},
        {{"--push", "other/space"}, "other/space"},
        {{"--push", "adding"}, "adding"},
    };
    for (const auto& c : cases) {
        // No --push at all is the first case, and it has to give the same target as --push=full.
        std::vector<const char*> argv{"vorlandix", "run"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto options = zol::parseCommandLine(static_cast<int>(argv.size()), argv.data(), tables);
        EXPECT_EQ(zol::runPushTarget(options), c.target);
    }
}

}  // namespace
