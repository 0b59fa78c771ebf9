/*
 * Checks which login a server gets when it may come from the user in the URL, the VORLANDIX_TOKEN
 * variable, an API key, the host's entry in ~/.netrc or the login name. The fixture points HOME at
 * a temporary folder and clears the token, so a test meets only the sources it sets up itself. The
 * tests then write .netrc or set the token and compare the joined user:password text. Environment
 * variables belong to the whole process, so these tests must not run in parallel threads of one
 * process.
 */
#include "server/credentials.h"

#include "support/temp_dir.h"
#include "support/user_groups.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <vector>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

class CredentialSources : public testing::Test {
protected:
    vxtest::TempDir home;
    // HOME as it was before the test, put back in TearDown.
    std::string savedHome;

    void SetUp() override {
        // A null from getenv must not reach std::string, and the value is copied here because the
        // setenv below may invalidate the pointer.
        savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home.path().c_str(), 1);
        // A token left in the shell that runs the tests would otherwise outrank the .netrc entry
        // and the login name.
        unsetenv("VORLANDIX_TOKEN");
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so HOME stops naming the temporary
        // folder before that member goes away.
        setenv("HOME", savedHome.c_str(), 1);
        unsetenv("VORLANDIX_TOKEN");
    }
};

TEST_F(CredentialSources, UrlUserWinsOverEverything) {
    setenv("VORLANDIX_TOKEN", "tok:en", 1);
    home.write(".netrc", "machine srv login a password b\n");
    const zol::Credentials c = zol::chooseCredentials("alice", "pw", "srv", std::string("api"));
    EXPECT_EQ(c.text(), "alice:pw");
}

TEST_F(CredentialSources, TokenSplitsAtTheFirstColon) {
    // The user is bot and the password pa:ss, later colons included; the URL password and the API
    // key are ignored.
    setenv("VORLANDIX_TOKEN", "bot:pa:ss", 1);
    EXPECT_EQ(zol::chooseCredentials("", "urlpw", "srv", std::string("api")).text(), "bot:pa:ss");
    // Without a colon the whole token is the user and the password is empty, yet the joined text
    // keeps its colon.
    setenv("VORLANDIX_TOKEN", "justname", 1);
    EXPECT_EQ(zol::chooseCredentials("", "urlpw", "srv", std::nullopt).text(), "justname:");
    // Set but empty differs from unset: with no .netrc entry it yields an empty user and password,
    // and neither the API key nor the URL password fills in.
    setenv("VORLANDIX_TOKEN", "", 1);
    EXPECT_EQ(zol::chooseCredentials("", "urlpw", "srv", std::string("api")).text(), ":");
}

// The key becomes the password whole, even though it contains a colon itself.
TEST_F(CredentialSources, CiApiKeyAsBuildBot) {
    EXPECT_EQ(zol::chooseCredentials("", "", "srv", std::string("https://ci/api")).text(), "build-bot:https://ci/api");
}

TEST_F(CredentialSources, LoginNameWithoutNetrcEntry) {
    EXPECT_EQ(zol::chooseCredentials("", "", "srv", std::nullopt).text(), vxtest::loginName() + ":");
    // None of these entries serves the lookups below: the first names another host, the second is
    // indented and so starts no entry, and the third has port 8081, which matches neither srv:8080
    // nor plain srv.
    home.write(".netrc", "machine other login a password b\n  machine srv login c\nmachine srv:8081\n");
    EXPECT_EQ(zol::chooseCredentials("", "", "srv:8080", std::nullopt).text(), vxtest::loginName() + ":");
    EXPECT_EQ(zol::chooseCredentials("", "", "srv", std::nullopt).text(), vxtest::loginName() + ":");
}

// The entry of the host with its port, as the user wrote it for that server; the transport
// never reads the file itself.
TEST_F(CredentialSources, NetrcEntryOfTheHostAndItsPort) {
    struct NetrcCase {
        const char* name;
        const char* content;
        const char* host;
        std::optional<std::string> sent;  // user:password of the entry, none when no line matches
    };
    // Hosts are compared whole, port and letter case included. An entry that matches but lacks a
    // value still counts, with that part empty: "login alice password" before the next machine
    // line gives alice: and not a missing entry. Escapes are doubled for C++, so in quoted_escapes
    // the file holds a\\b\tc\q, which reads as a, backslash, b, tab, c, q.
    const NetrcCase cases[] = {
        {"one_line", "machine srv login u password p\n", "srv", "u:p"},
        {"lines_of_their_own", "machine srv\n  login u\n  password p\n", "srv", "u:p"},
        {"password_first", "machine srv password p login u\n", "srv", "u:p"},
        {"host_without_port", "machine srv login u password p\n", "srv:8443", std::nullopt},
        {"host_with_port", "machine srv login a password b\nmachine srv:8443 login u password p\n", "srv:8443", "u:p"},
        {"other_port", "machine srv:8080 login u password p\n", "srv:8443", std::nullopt},
        {"letter_case", "machine SRV login u\n", "srv", std::nullopt},
        {"blanks_before_machine", " machine srv login u\n", "srv", std::nullopt},
        {"default_entry", "default login u password p\n", "srv", std::nullopt},
        {"entry_ends_at_default", "machine srv login u\ndefault login d password dp\n", "srv", "u:"},
        {"entry_ends_at_next_machine", "machine srv login u\nmachine other password q\n", "srv", "u:"},
        {"first_match_wins", "machine srv login u password p\nmachine srv login v password q\n", "srv", "u:p"},
        {"quoted_password", "machine srv login u password \"p w\\\"x\"\n", "srv", "u:p w\"x"},
        {"account_skipped", "machine srv account login login u password p\n", "srv", "u:p"},
        {"machine_without_name", "machine\nsrv login u password p\n", "srv", std::nullopt},
        {"byte_order_mark", "\xEF\xBB\xBFmachine srv login u password p\n", "srv", "u:p"},
        {"crlf_line_ends", "machine other\r\nmachine srv\r\n  login u\r\n  password p\r\n", "srv", "u:p"},
        // A keyword without its value takes neither the next keyword nor the next entry's words.
        {"password_without_value", "machine srv login alice password\nmachine other.example login carol password cs\n",
         "srv", "alice:"},
        {"login_without_value", "machine srv login\nmachine other login carol password cs\n", "srv", ":"},
        {"value_is_a_keyword", "machine srv login password password p\n", "srv", ":p"},
        {"password_named_machine", "machine srv login u password machine\n", "srv", "u:"},
        {"quoted_keyword_is_a_value", "machine srv login u password \"machine\"\n", "srv", "u:machine"},
        {"value_on_the_next_line", "machine srv login\n u password\n p\n", "srv", "u:p"},
        // A quote ends at its line's end at the latest.
        {"open_quote", "machine srv login u password \"s3cret\nmachine other password x\n", "srv", "u:s3cret"},
        {"open_quote_crlf", "machine srv login \"u\r\npassword \"p\r\n", "srv", "u:p"},
        {"open_quote_at_the_end", "machine srv login u password \"p\\", "srv", "u:p\\"},
        {"quoted_escapes", "machine srv login \"u s\" password \"a\\\\b\\tc\\q\"\n", "srv", "u s:a\\b\tcq"},
        // Comment lines are no words; a '#' inside a line is part of its word.
        {"comment_line", "machine srv login u password new\n# old entry: password old\n", "srv", "u:new"},
        {"indented_comment", "machine srv login u\n   # machine srv\n password p\n", "srv", "u:p"},
        {"hash_inside_a_line", "machine srv login u password pa#ss # note\n", "srv", "u:pa#ss"},
        // Macro bodies run to the first empty line and are never read as words.
        {"macro_body", "macdef init\nmachine srv login m password mp\n\nmachine srv login u password p\n", "srv", "u:p"},
        {"macro_body_crlf", "macdef init\r\nmachine srv login m\r\n\r\nmachine srv login u password p\r\n", "srv", "u:p"},
        {"macro_ends_the_entry", "machine srv login u\nmacdef init\npassword mp\n\npassword p\n", "srv", "u:"},
        {"macro_without_name", "macdef\nmachine srv login u password p\n", "srv", "u:p"},
        {"macro_to_the_end", "macdef init\nmachine srv login u password p\n", "srv", std::nullopt},
    };
    for (const NetrcCase& c : cases) {
        SCOPED_TRACE(c.name);
        home.write(".netrc", c.content);
        const std::optional<zol::Credentials> entry = zol::netrcCredentials(c.host);
        // ASSERT ends the test on a mismatch, so entry is never dereferenced below when it is
        // empty.
        ASSERT_EQ(entry.has_value(), c.sent.has_value());
        // With no URL user, token or API key, only the .netrc entry and the login name remain.
        const std::string chosen = zol::chooseCredentials("", "urlpw", c.host, std::nullopt).text();
        if (c.sent) {
            EXPECT_EQ(entry->text(), *c.sent);
            // The entry replaces the URL password even when it has none of its own, as in u:
            // instead of u:urlpw.
            EXPECT_EQ(chosen, *c.sent);
        } else {
            // Only the login name is paired with the password from the URL.
            EXPECT_EQ(chosen, vxtest::loginName() + ":urlpw");
        }
    }
}

// Whatever stands at ~/.netrc, the push goes on: what is no regular file of a sane size is named
// in a warning and counts as no .netrc, never stalling or filling the memory.
TEST_F(CredentialSources, NetrcThatIsNoSaneFileIsNamedAndPassedOver) {
    const fs::path netrc = home.path() / ".netrc";
    const std::string entry = "machine srv login u password p\n";
    // The limit is 1 << 20 = 1048576 bytes, inclusive: "largest" pads the 31-byte entry with
    // newlines to exactly that size and is read, while "too_large" adds the full limit on top and
    // reaches 1048607. Opening a fifo for reading can block until a writer appears, and /dev/zero
    // has no end.
    struct {
        const char* name;
        // Puts the row's object at the .netrc path; the lambdas capture locals by reference, which
        // outlive the loop that calls them.
        std::function<void()> make;
        const char* reason;  // empty: the entry is read
    } cases[] = {
        {"regular", [&] { home.write(".netrc", entry); }, ""},
        {"largest", [&] { home.write(".netrc", entry + std::string((1 << 20) - entry.size(), '\n')); }, ""},
        {"folder", [&] { fs::create_directory(netrc); }, "it is not a regular file"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(netrc.c_str(), 0600), 0); }, "it is not a regular file"},
        {"endless_device", [&] { fs::create_symlink("/dev/zero", netrc); }, "it is not a regular file"},
        {"too_large", [&] { home.write(".netrc", entry + std::string(1 << 20, '\n')); }, "it is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left, since mkfifo and create_symlink fail on an existing
        // path. For a symlink only the link is removed, not its target.
        fs::remove_all(netrc);
        c.make();
        // A new list for each row lets the checks below compare it whole, so an extra or repeated
        // warning fails too.
        std::vector<std::string> warnings;
        const zol::Credentials chosen = zol::chooseCredentials("", "", "srv", std::nullopt, &warnings);
        if (c.reason[0] == '\0') {
            EXPECT_EQ(chosen.text(), "u:p");
            EXPECT_EQ(warnings, std::vector<std::string>());
        } else {
            EXPECT_EQ(chosen.text(), vxtest::loginName() + ":");
            EXPECT_EQ(warnings, std::vector<std::string>{"The .netrc file \"" + netrc.string() + "\" is not read: " +
                                                         c.reason + "."});
        }
    }
    // A missing file is no .netrc, and nothing to warn about.
    fs::remove_all(netrc);
    std::vector<std::string> warnings;
    EXPECT_EQ(zol::chooseCredentials("", "", "srv", std::nullopt, &warnings).text(), vxtest::loginName() + ":");
    EXPECT_EQ(warnings, std::vector<std::string>());
}

// An empty token names no one: the host's .netrc entry still serves, as it would without one.
TEST_F(CredentialSources, EmptyTokenTakesTheNetrcEntry) {
    home.write(".netrc", "machine srv:81 login u password p\n");
    setenv("VORLANDIX_TOKEN", "", 1);
    EXPECT_EQ(zol::chooseCredentials("", "", "srv:81", std::nullopt).text(), "u:p");
    // A lone colon splits into an empty user and password, so it is treated like the empty token.
    setenv("VORLANDIX_TOKEN", ":", 1);
    EXPECT_EQ(zol::chooseCredentials("", "", "srv:81", std::nullopt).text(), "u:p");
    // Plain srv does not match the entry for srv:81, so the empty token decides and the login name
    // is not used.
    EXPECT_EQ(zol::chooseCredentials("", "", "srv", std::nullopt).text(), ":");
}

}  // namespace
