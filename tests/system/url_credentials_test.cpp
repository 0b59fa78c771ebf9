// Credentials in web addresses: hidden wherever a text is shown, dropped where an address is kept.
#include "system/url_credentials.h"

#include <gtest/gtest.h>

namespace {

// The user part runs to the last '@' before the path, so "u:p@ss@h" leaves only "h" in view. The
// mask has eight stars whatever it replaces, so the length of a secret does not show either.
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
    };
    for (const auto& c : cases) EXPECT_EQ(zol::maskUrlCredentials(c.text), c.masked) << c.text;
}

// Here the whole string is one address, so a user part is found even without "://" in front. Port
// and path stay, and an '@' in the path is left alone.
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
}

// An '@' in the query or fragment is no credential, in either use.
TEST(UrlCredentials, AnAtSignAfterTheAuthorityIsKept) {
    // Neither text has a '/' after the host, so '?' and '#' must end the authority too; otherwise
    // "h?x=a" would be taken for a user part.
    for (const char* text : {"https://h?x=a@b", "https://h#a@b"}) {
        EXPECT_EQ(zol::maskUrlCredentials(text), text);
        EXPECT_EQ(zol::withoutUrlCredentials(text), text);
    }
}

}  // namespace
