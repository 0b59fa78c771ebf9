// Credentials in web addresses: hidden wherever a text is shown, dropped where an address is kept.
#include "credentials/url_credentials.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UrlCredentials, MasksCredentialsInAnyText) {
    struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"https://u:secret@h/p", "https://********@h/p"},
        {"https://a-very-long-user:and-password@h", "https://********@h"},
        {"failed 'https://u:p@h/x' and http://v:q@g/y.", "failed 'https://********@h/x' and http://********@g/y."},
        {"no credentials https://h/p?x=a@b", "no credentials https://h/p?x=a@b"},
        {"https://u:p@ss@h/p", "https://********@h/p"},
        {"plain text", "plain text"},
        {"https://", "https://"},
        // a password holding what an authority may not: '?', '#', quotes, '/'
        {"'https://bob:se?cret@srv/p/s'", "'https://********@srv/p/s'"},
        {"https://bob:se#cret@srv/p/s", "https://********@srv/p/s"},
        {"https://bob:se\"cret'@srv/p/s", "https://********@srv/p/s"},
        {"https://admin:pa/ss@h/p/s", "https://********@h/p/s"},
        {"svn:https://bob:pw?x@host/svn", "svn:https://********@host/svn"},
        // an authority after "//"
        {"(//user:pw@host/x)", "(//********@host/x)"},
        {"u:p@h/x//v:q@g/y", "u:p@h/x//********@g/y"},
        // no credentials: list files, local paths, names of a project and space
        {"@list.txt /home/me@work/r.xml file:me@work.xml", "@list.txt /home/me@work/r.xml file:me@work.xml"},
        {"p/s#build.12@PR-5 ?add#a:b@c", "p/s#build.12@PR-5 ?add#a:b@c"},
    };
    for (const auto& c : cases) EXPECT_EQ(zol::maskUrlCredentials(c.text), c.masked) << c.text;
}

// Only a word that names a server may leave out its scheme. Anywhere else (a result entry, which
// is a file name or pattern, a word of a message) "a@b" and "a:b@c" are parts of a name, shown
// whole.
TEST(UrlCredentials, OnlyAServerAddressMayLeaveOutItsScheme) {
    using zol::WordReading;
    struct {
        const char* word;
        const char* asAddress;    // read as a server address
        const char* asOtherWord;  // read as any other word, and in a text
    } cases[] = {
        {"missing@firefox.xml", "********@firefox.xml", "missing@firefox.xml"},
        {"logs/run-2024-01-01T10:00:00@ci-host.xml", "********@ci-host.xml",
         "logs/run-2024-01-01T10:00:00@ci-host.xml"},
        {"build:results@x.xml", "********@x.xml", "build:results@x.xml"},
        {"\"bob:pw@h/p/s\"", "\"********@h/p/s\"", "\"bob:pw@h/p/s\""},
        {"bob:se#cret@srv/p/s", "********@srv/p/s", "bob:se#cret@srv/p/s"},
        {"bob:pa/ss@other.example/proj/space", "********@other.example/proj/space",
         "bob:pa/ss@other.example/proj/space"},
        {"https//u:pw@h.example/p/s", "********@h.example/p/s", "https//********@h.example/p/s"},
        {"#nightly-2024-01-01T10:00:00", "#nightly-2024-01-01T10:00:00", "#nightly-2024-01-01T10:00:00"},
        // with a scheme, or an authority after "//", every word is an address
        {"+https://bob:pw@h/f.txt", "+https://********@h/f.txt", "+https://********@h/f.txt"},
        {"git:https://al:pw@h/r.git", "git:https://********@h/r.git", "git:https://********@h/r.git"},
        {"u:p@h/x//v:q@g/y", "********@h/x//********@g/y", "u:p@h/x//********@g/y"},
        // behind its bracket a file: text, but whole an address whose user is "(file"
        {"(file:pw@host", "********@host", "(file:pw@host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(zol::maskArgumentCredentials(c.word, WordReading::address), c.asAddress);
        EXPECT_EQ(zol::maskArgumentCredentials(c.word), c.asOtherWord);
        EXPECT_EQ(zol::maskUrlCredentials(std::string("file ") + c.word + " missing"),
                  std::string("file ") + c.asOtherWord + " missing");
    }
}

TEST(UrlCredentials, MasksOneAddressWithOrWithoutItsScheme) {
    struct {
        const char* address;
        const char* masked;
    } cases[] = {
        {"https://us:p@ss@h", "https://********@h"},
        {"https://u:p@h:81/x@y", "https://********@h:81/x@y"},
        {"us:p@ss@h", "********@h"},
        {"u@h/p@q", "********@h/p@q"},
        {"https://h/p@q", "https://h/p@q"},
        {"h", "h"},
        {"//user:secret@host", "//********@host"},
        {"https://u:pa ss@h", "https://********@h"},
        {"bob:se?cret@srv/p/s", "********@srv/p/s"},
    };
    for (const auto& c : cases) EXPECT_EQ(zol::maskAddressCredentials(c.address), c.masked) << c.address;
}

TEST(UrlCredentials, DropsOnlyTheUserPartOfAnAddress) {
    using zol::withoutUrlCredentials;
    EXPECT_EQ(withoutUrlCredentials("https://u:p@ci.example/a@b?c=d@e"), "https://ci.example/a@b?c=d@e");
    EXPECT_EQ(withoutUrlCredentials("https://token@ci.example"), "https://ci.example");
    EXPECT_EQ(withoutUrlCredentials("http://u:p@ss@host:8080/x"), "http://host:8080/x");
    EXPECT_EQ(withoutUrlCredentials("https://ci.example/user@x/log"), "https://ci.example/user@x/log");
    EXPECT_EQ(withoutUrlCredentials("file:///home/me@work/log"), "file:///home/me@work/log");
    EXPECT_EQ(withoutUrlCredentials("/local/path@x"), "/local/path@x");
    EXPECT_EQ(withoutUrlCredentials("https://bob:pw?x@ci.example/job/1"), "https://ci.example/job/1");
    EXPECT_EQ(withoutUrlCredentials("bob:pw@ci.example/job/1"), "ci.example/job/1");
    EXPECT_EQ(withoutUrlCredentials("//user:pw@ci.example/job/1"), "//ci.example/job/1");
    EXPECT_EQ(withoutUrlCredentials("git@github.com:org/repo.git"), "github.com:org/repo.git");
}

// An '@' after the authority's first '/' is no credential, in either use. (Before it, as in
// "https://h?x=a@b", the URL parser reads user "h?x=a" for the host "b", and so do both.)
TEST(UrlCredentials, AnAtSignAfterTheAuthorityIsKept) {
    for (const char* text : {"https://h/?x=a@b", "https://h/p#a@b"}) {
        EXPECT_EQ(zol::maskUrlCredentials(text), text);
        EXPECT_EQ(zol::withoutUrlCredentials(text), text);
    }
}

}  // namespace
