#include "config/url.h"

#include "credentials/url_credentials.h"

#include "support/temp_dir.h"
#include "support/test_names.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <vector>

namespace {

struct UrlCase {
    const char* text;
    const char* base;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    const char* path;
    std::vector<std::string> segments;
    const char* query;
    const char* fragment;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << "'" << vxtest::visible(c.text) << "' against '" << c.base << "'";
}

class UrlParse : public testing::TestWithParam<UrlCase> {};

const char* const kBase = "https://h/proj/space1";

TEST_P(UrlParse, Fields) {
    const UrlCase& c = GetParam();
    const zol::Url url(c.text, c.base);
    EXPECT_EQ(url.scheme, c.scheme);
    EXPECT_EQ(url.user, c.user);
    EXPECT_EQ(url.password, c.password);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.path, c.path);
    EXPECT_EQ(url.segments, c.segments);
    EXPECT_EQ(url.query, c.query);
    EXPECT_EQ(url.fragment, c.fragment);
}

// Every reading of a text agrees on its credentials: the user and password the parser takes from
// the text are exactly the user information that masking and stripping find, and no piece of a
// password (a password the rows break the rules with holds "S3cret") shows where the text is
// printed, kept or sent.
TEST_P(UrlParse, CredentialsAgreeWithMaskingAndStripping) {
    const UrlCase& c = GetParam();
    const std::string text = c.text;
    const std::optional<zol::UserInfo> info = zol::findUserInfo(text);
    const zol::Url url(text, c.base);
    if (url.scheme != zol::UrlStatus::invalid && !zol::findUserInfo(c.base)) {
        const std::string found = info ? text.substr(info->begin, info->end - info->begin) : std::string();
        EXPECT_EQ(found, url.password.empty() ? url.user : url.user + ":" + url.password);
    }
    std::vector<std::string> shownTexts = {zol::maskArgumentCredentials(text, zol::WordReading::address),
                                           zol::maskAddressCredentials(text), zol::withoutUrlCredentials(text),
                                           url.toString(false)};
    // In free text, read word by word, an address is one with its scheme and without white space
    // in its user information: any other text is a name (the client remembers the secrets of the
    // addresses it is given, which hides them there).
    const bool readInText = info && !info->withoutScheme &&
                            text.substr(info->begin, info->end - info->begin).find_first_of(" \t") == std::string::npos;
    if (readInText) {
        shownTexts.push_back(zol::maskUrlCredentials(text));
        shownTexts.push_back(zol::maskUrlCredentials("failed \"" + text + "\"."));
    }
    for (const std::string& shown : shownTexts) EXPECT_EQ(shown.find("S3cret"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(Table, UrlParse, testing::Values(
    // status words
    UrlCase{"", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https://h/p/s?add/x", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https://h/p?a?b", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"project/space", "", "partial", "", "", "", "project/space", {"project", "space"}, "", ""},
    UrlCase{"localhost/proj/sp", "", "partial", "", "", "", "localhost/proj/sp", {"localhost", "proj", "sp"}, "", ""},
    UrlCase{"space", "file:///tmp/x.xml", "partial", "", "", "", "space", {"space"}, "", ""},
    UrlCase{"space", "https://localhost/p", "partial", "", "", "", "space", {"space"}, "", ""},
    // absolute URLs
    UrlCase{"https://h/p/s", "", "https", "", "", "h", "p/s", {"p", "s"}, "", ""},
    UrlCase{"  http://srv.example:8080/p/s/  \t", "", "http", "", "", "srv.example:8080", "p/s", {"p", "s"}, "", ""},
    UrlCase{"https://u:pa:ss@h/p/s?add#n", "", "https", "u", "pa:ss", "h", "p/s", {"p", "s"}, "add", "n"},
    UrlCase{"https://user@h/p", "", "https", "user", "", "h", "p", {"p"}, "", ""},
    UrlCase{"https://h/p//s/", "", "https", "", "", "h", "p//s", {"p", "s"}, "", ""},
    UrlCase{"https://h/p/ s /x", "", "https", "", "", "h", "p/ s /x", {"p", "s", "x"}, "", ""},
    UrlCase{"https://h/p/s#build.7/a/b", "", "https", "", "", "h", "p/s", {"p", "s"}, "", "build.7/a/b"},
    UrlCase{"https://h", "", "https", "", "", "h", "", {}, "", ""},
    UrlCase{"http://localhost/p/s", "", "http", "", "", "", "p/s", {"p", "s"}, "", ""},
    UrlCase{"http://./p/s", "", "http", "", "", "", "p/s", {"p", "s"}, "", ""},
    UrlCase{"http://localhost:8080/p/s", "", "http", "", "", "localhost:8080", "p/s", {"p", "s"}, "", ""},
    UrlCase{"c://host/x", "", "c", "", "", "host", "x", {"x"}, "", ""},
    // schemes in any letter case
    UrlCase{"HTTPS://u:S3cret@h.example/p/s", kBase, "https", "u", "S3cret", "h.example", "p/s", {"p", "s"}, "", ""},
    UrlCase{"Http://h:8080/p", "", "http", "", "", "h:8080", "p", {"p"}, "", ""},
    UrlCase{"FILE:///tmp/r.xml", "", "file", "", "", "", "tmp/r.xml", {"tmp", "r.xml"}, "", ""},
    UrlCase{"C://host/x", "", "c", "", "", "host", "x", {"x"}, "", ""},
    // a scheme the client does not speak is no project on the configured server
    UrlCase{"ftp://u:S3cret@h.example/p/s", kBase, "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"git+https://u:S3cret@h.example/p/s", kBase, "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"htps://u:S3cret@h.example/p/s", kBase, "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"ftp://h.example/p/s", kBase, "invalid", "", "", "", "", {}, "", ""},
    // ports in range
    UrlCase{"http://u:p@127.0.0.1:65535/p/s", "", "http", "u", "p", "127.0.0.1:65535", "p/s", {"p", "s"}, "", ""},
    UrlCase{"http://u:p@127.0.0.1:70000/p/s", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"http://h:65536", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"http://h:99999999999999999999999/p", "", "invalid", "", "", "", "", {}, "", ""},
    // completed without a scheme
    UrlCase{"srv.example.com/proj/sp?add#name", "", "https", "", "", "srv.example.com", "proj/sp", {"proj", "sp"}, "add", "name"},
    UrlCase{"results.IO/proj/sp", "", "https", "", "", "results.IO", "proj/sp", {"proj", "sp"}, "", ""},
    UrlCase{"host.org", "", "https", "", "", "host.org", "", {}, "", ""},
    UrlCase{"user:secret@srv/p/s", "", "https", "user", "secret", "srv", "p/s", {"p", "s"}, "", ""},
    UrlCase{"u:secret@srv/p/s", "", "https", "u", "secret", "srv", "p/s", {"p", "s"}, "", ""},
    UrlCase{"//srv/p/s", "", "https", "", "", "srv", "p/s", {"p", "s"}, "", ""},
    UrlCase{"//user:S3cret@host", "", "https", "user", "S3cret", "host", "", {}, "", ""},
    // a password holding '?', '#' or quotes is read whole, with or without a scheme
    UrlCase{"https://bob:se?S3cret@srv.example.com/proj/sp", "", "https", "bob", "se?S3cret", "srv.example.com", "proj/sp", {"proj", "sp"}, "", ""},
    UrlCase{"https://bob:se#S3cret@srv/p/s", "", "https", "bob", "se#S3cret", "srv", "p/s", {"p", "s"}, "", ""},
    UrlCase{"https://bob:se'S3cret\"@srv/p/s", "", "https", "bob", "se'S3cret\"", "srv", "p/s", {"p", "s"}, "", ""},
    UrlCase{"bob:se#S3cret@srv/p/s", kBase, "https", "bob", "se#S3cret", "srv", "p/s", {"p", "s"}, "", ""},
    UrlCase{"bob:se?S3cret@srv/p/s?add", kBase, "https", "bob", "se?S3cret", "srv", "p/s", {"p", "s"}, "add", ""},
    // credentials that make no URL are refused, never read as names on the configured server
    UrlCase{"bob:pa/S3cret@other.example/proj/space", kBase, "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https//u:S3cret@h.example/p/s", kBase, "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https:u:S3cret@h.example/p/s", kBase, "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"x.com?a@b", "", "invalid", "", "", "", "", {}, "", ""},
    // an '@' or ':' in a result-set name is no credential
    UrlCase{"space2#a:b@c", kBase, "https", "", "", "h", "proj/space2", {"proj", "space2"}, "", "a:b@c"},
    UrlCase{"other/space3#build.12@PR-5", kBase, "https", "", "", "h", "other/space3", {"other", "space3"}, "", "build.12@PR-5"},
    // relative to a base
    UrlCase{"", kBase, "https", "", "", "h", "proj/space1", {"proj", "space1"}, "", ""},
    UrlCase{"space2", kBase, "https", "", "", "h", "proj/space2", {"proj", "space2"}, "", ""},
    UrlCase{"other/space3", kBase, "https", "", "", "h", "other/space3", {"other", "space3"}, "", ""},
    UrlCase{"?add", kBase, "https", "", "", "h", "proj/space1", {"proj", "space1"}, "add", ""},
    UrlCase{"#build.7", kBase, "https", "", "", "h", "proj/space1", {"proj", "space1"}, "", "build.7"},
    UrlCase{"space2?finish#n", "https://u:p@h:81/proj", "https", "u", "p", "h:81", "proj/space2", {"proj", "space2"}, "finish", "n"},
    UrlCase{"space2", "https://h", "https", "", "", "h", "/space2", {"space2"}, "", ""},
    UrlCase{"HTTPS://h2/p/s", kBase, "https", "", "", "h2", "p/s", {"p", "s"}, "", ""},
    // file URLs
    UrlCase{"file://localhost/tmp/r.xml", "", "file", "", "", "", "tmp/r.xml", {"tmp", "r.xml"}, "", ""},
    UrlCase{"file:///tmp/r.xml", "", "file", "", "", "", "tmp/r.xml", {"tmp", "r.xml"}, "", ""},
    UrlCase{"file://srv/share/r.xml", "", "file", "", "", "srv", "share/r.xml", {"share", "r.xml"}, "", ""},
    UrlCase{"file:out.xml", "", "file", "", "", "", "out.xml", {"out.xml"}, "", ""},
    UrlCase{"file:///s.xml#/suite/x", "", "file", "", "", "", "s.xml", {"s.xml"}, "", "/suite/x"},
    UrlCase{"file://srv name/x.xml", "", "file", "", "", "srv", " name/x.xml", {"name", "x.xml"}, "", ""},
    // an authority holding what it may not: no piece of it is read as a host or a path
    UrlCase{"https://admin:pa/S3cret@h.example/p/s", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https://us:p@S3cret@h/p/s", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https://u:pa S3cret@h/p/s", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https://u:pa\tS3cret@h/p/s", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https://u s:pw@h/p/s", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https://h:abc/p", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"https://h p/s", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"//u:pa/S3cret@h/p", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"u:p@S3cret@h/p/s", "", "invalid", "", "", "", "", {}, "", ""},
    UrlCase{"c://h:x/y", "", "invalid", "", "", "", "", {}, "", ""},
    // what may follow the host and its port
    UrlCase{"https://u:p@h?add", "", "https", "u", "p", "h", "", {}, "add", ""},
    UrlCase{"https://u:p@h:81#n", "", "https", "u", "p", "h:81", "", {}, "", "n"},
    UrlCase{"https://h:8080 \t", "", "https", "", "", "h:8080", "", {}, "", ""},
    UrlCase{"https://u:p@h/p@x/s", "", "https", "u", "p", "h", "p@x/s", {"p@x", "s"}, "", ""},
    // no host: parsed, and refused by every command that connects
    UrlCase{"http://u:p@localhost/p/s", "", "http", "u", "p", "", "p/s", {"p", "s"}, "", ""},
    UrlCase{"http://u:p@/p/s", "", "http", "u", "p", "", "p/s", {"p", "s"}, "", ""}));

TEST(Url, LocalPathOfFileUrls) {
    EXPECT_EQ(zol::Url("file://localhost/tmp/r.xml", "").localPath(), "/tmp/r.xml");
    EXPECT_EQ(zol::Url("file:///tmp/r.xml", "").localPath(), "/tmp/r.xml");
    EXPECT_EQ(zol::Url("file://srv/share/r.xml", "").localPath(), "//srv/share/r.xml");
    EXPECT_EQ(zol::Url("file:out.xml", "").localPath(), "/out.xml");
}

TEST(Url, PrintsWithAndWithoutCredentials) {
    const zol::Url url("https://user:pw@h/p/s?add#n", "");
    EXPECT_EQ(url.toString(true), "https://user:pw@h/p/s?add#n");
    EXPECT_EQ(url.toString(false), "https://h/p/s?add#n");
    EXPECT_EQ(url.base(true), "https://user:pw@h");
    EXPECT_EQ(url.base(false), "https://h");
    EXPECT_EQ(zol::Url("https://user@h/p", "").base(true), "https://user:@h");
    EXPECT_TRUE(url.isHttp());
    EXPECT_FALSE(zol::Url("file:///x", "").isHttp());
    EXPECT_FALSE(zol::Url("c://host/x", "").isHttp());
}

TEST(Url, SpacePathJoinsTheSegmentsAfterTheProject) {
    EXPECT_EQ(zol::Url("https://h/p", "").spacePath(), "");
    EXPECT_EQ(zol::Url("https://h/p/s", "").spacePath(), "s");
    EXPECT_EQ(zol::Url("https://h/proj/space/sub", "").spacePath(), "space/sub");
}

// Existing files turn a bare path into a file URL; this needs a real file and working folder.
class UrlWithFiles : public testing::Test {
protected:
    void SetUp() override {
        saved_ = boost::filesystem::current_path();
        boost::filesystem::current_path(dir_.path());
        dir_.write("out/r.xml", "<x/>");
    }
    void TearDown() override { boost::filesystem::current_path(saved_); }

    vxtest::TempDir dir_;
    boost::filesystem::path saved_;
};

TEST_F(UrlWithFiles, ExistingFileBecomesAbsoluteFileUrl) {
    const std::string absolute = (boost::filesystem::current_path() / "out/r.xml").string();
    for (const char* text : {"out/r.xml", "./out/../out/r.xml", "out/r.xml/ "}) {
        const zol::Url url(text, kBase);
        EXPECT_EQ(url.scheme, "file") << text;
        EXPECT_EQ(url.localPath(), absolute) << text;
        EXPECT_TRUE(url.host.empty()) << text;
    }
}

TEST_F(UrlWithFiles, MissingFileIsNoFileUrl) {
    EXPECT_EQ(zol::Url("out/missing.xml", "").scheme, "partial");
    EXPECT_EQ(zol::Url("out/r.xml/inner", "").scheme, "partial");  // through a non-folder
    EXPECT_EQ(zol::Url("out", "").scheme, "partial");               // a folder is no file
}

// A text too long to name a file is bad text like any other: parsing gives a status, never an error.
TEST_F(UrlWithFiles, TextTooLongForAFileNameIsNoFileUrl) {
    const std::string longName(5000, 'a');
    EXPECT_EQ(zol::Url(longName, "").scheme, "partial");
    EXPECT_EQ(zol::Url("out/" + longName + "/r.xml", "").scheme, "partial");
    EXPECT_EQ(zol::Url("//host/" + longName, "").scheme, "https");
    EXPECT_EQ(zol::Url(longName, kBase).scheme, "https");
}

// Long runs of blanks before a text that cannot match: each was tried at every split, until
// the matcher gave up with an exception out of the parser.
TEST(Url, LongBlankRunsAreReadInOnePass) {
    const std::string blanks(100000, '\r');
    EXPECT_EQ(zol::Url(blanks + "H?/m?", "").scheme, "invalid");
    EXPECT_EQ(zol::Url("x" + blanks + "H?/m?", "").scheme, "invalid");
    EXPECT_EQ(zol::Url("https://h/p?q" + blanks + "?", "").scheme, "invalid");
    const zol::Url padded(blanks + "https://h/p/s?add#n" + blanks, "");
    EXPECT_EQ(padded.host, "h");
    EXPECT_EQ(padded.path, "p/s");
    EXPECT_EQ(padded.query, "add");
}

TEST(Url, DoubleSlashHostNamingAnExistingFileIsAFileUrl) {
    vxtest::TempDir dir;
    dir.write("r.xml", "<x/>");
    // "//" followed by the first folder of the temporary path as host
    const std::string full = (dir.path() / "r.xml").string();  // /tmp/vxtest-.../r.xml
    const auto slash = full.find('/', 1);
    const std::string text = "/" + full;
    const zol::Url url(text, "");
    EXPECT_EQ(url.scheme, "file");
    EXPECT_EQ(url.host, full.substr(1, slash - 1));
}

}  // namespace
