// MIME-type guessing: the built-in table, a system table, libmagic and the fallback.
#include "net/mime.h"

#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

extern char** environ;

namespace {

using zol::guessMimeType;
using zol::MimeSources;

// With a table path meant not to exist and the flag false, which keeps libmagic out, only the
// built-in types and the fallback can answer.
const MimeSources kNoMagic{"/nonexistent/mime.types", false};

struct ExtensionCase {
    std::string extension;
    std::string path;
    std::string expected;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of ExtensionCase; a failing case then shows its inputs in readable form.
void PrintTo(const ExtensionCase& c, std::ostream* out) {
    *out << "extension '" << c.extension << "' of '" << c.path << "'";
}

class BuiltInTypes : public testing::TestWithParam<ExtensionCase> {};

TEST_P(BuiltInTypes, NameTheClientsOwnFileKinds) {
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(guessMimeType(c.extension, c.path, kNoMagic), c.expected);
}

// An empty extension means the one in the path is used: "/w/out/report.XML" yields XML, which
// matches xml whatever its case. A given extension works with or without its leading dot. In
// "build.d/index.htm" the dot in the folder name must not be mistaken for the start of the
// extension.
INSTANTIATE_TEST_SUITE_P(
    Extensions, BuiltInTypes,
    testing::Values(ExtensionCase{"", "/w/out/report.XML", "text/xml"}, ExtensionCase{"log", "", "text/plain"},
                    ExtensionCase{".txt", "/w/x.bin", "text/plain"}, ExtensionCase{".Text", "", "text/plain"},
                    ExtensionCase{"md", "", "text/markdown"}, ExtensionCase{".markdown", "", "text/markdown"},
                    ExtensionCase{"", "build.d/index.htm", "text/html"}, ExtensionCase{"HTML", "", "text/html"},
                    // the given extension decides, not the path's
                    ExtensionCase{".png", "/w/shown-as.log", "application/octet-stream"},
                    ExtensionCase{"", "/w/no-extension", "application/octet-stream"},
                    ExtensionCase{"", "", "application/octet-stream"}));

TEST(SystemTable, GivesTheFirstLineNamingTheExtension) {
    vxtest::TempDir dir;
    // The lines cover a comment, an empty line, a run of tabs, leading and trailing blanks, two
    // extensions on one line and one extension on two lines.
    const auto table = dir.write("mime.types",
                                 "# application/commented json\n"
                                 "\n"
                                 "application/json\t\t\t\tjson map\n"
                                 "   text/x-first   dup   \n"
                                 "text/x-second dup\n"
                                 "application/x-upper JSONX\n"
                                 "text/x-lonely\n");
    const MimeSources sources{table.string(), false};
    EXPECT_EQ(guessMimeType("", "/w/results.json", sources), "application/json");
    // The dot is dropped and MAP lower-cased to map, the second word after application/json, so
    // words beyond the first extension count too.
    EXPECT_EQ(guessMimeType(".MAP", "", sources), "application/json");
    EXPECT_EQ(guessMimeType("dup", "", sources), "text/x-first");
    // the extension is lower-cased, the table's words are compared exactly
    EXPECT_EQ(guessMimeType(".jsonx", "", sources), "application/octet-stream");
    EXPECT_EQ(guessMimeType("", "/w/x.xml", sources), "text/xml");  // the built-in table comes first
}

TEST(SystemTable, ChangesAreSeen) {
    vxtest::TempDir dir;
    const auto table = dir.write("mime.types", "text/x-old tbl\n");
    const MimeSources sources{table.string(), false};
    EXPECT_EQ(guessMimeType("tbl", "", sources), "text/x-old");
    // The new content is longer than the old, so the file's size differs even if both writes get
    // the same timestamp.
    dir.write("mime.types", "text/x-newer-and-longer tbl\n");
    EXPECT_EQ(guessMimeType("tbl", "", sources), "text/x-newer-and-longer");
}

TEST(SystemTable, TheRealTableIsUsedByDefault) {
    if (!boost::filesystem::exists("/etc/mime.types")) GTEST_SKIP() << "no /etc/mime.types here";
    EXPECT_EQ(guessMimeType("", "/w/coverage.json", MimeSources{"/etc/mime.types", false}), "application/json");
    // Without a third argument the default sources apply, which the other checks of the tables
    // avoid by passing their own.
    EXPECT_EQ(guessMimeType(".CSV", ""), "text/csv");
}

// Copies the entries as strings, so later changes to environ leave the snapshot alone. A multiset
// ignores their order but still counts duplicates.
std::multiset<std::string> environment() {
    std::multiset<std::string> values;
    for (char** entry = environ; *entry; ++entry) values.insert(*entry);
    return values;
}

TEST(Magic, NamesAFileWithoutExtensionByItsContent) {
    vxtest::TempDir dir;
    const auto text = dir.write("README", "plain ascii text\nsecond line\n");
    // The length is given because the data holds zero bytes: built from the bare literal, the
    // string would end after three bytes.
    const auto gzip = dir.write("archive", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20));
    const auto link = dir.path() / "link-to-readme";
    boost::filesystem::create_symlink(text, link);
    // Taken before the guesses below, so a variable they add, drop or alter shows up in the
    // comparison at the end.
    const auto before = environment();

    EXPECT_EQ(guessMimeType("", text.string()), "text/plain; charset=us-ascii");
    EXPECT_EQ(guessMimeType("", gzip.string()), "application/gzip; charset=binary");
    EXPECT_EQ(guessMimeType("", link.string()), "text/plain; charset=us-ascii");  // the target, not the link
    // an extension that no table knows still goes to libmagic
    EXPECT_EQ(guessMimeType(".zzq", text.string()), "text/plain; charset=us-ascii");
    // a file libmagic cannot open gives no text of its own
    EXPECT_EQ(guessMimeType("", (dir.path() / "missing").string()), "application/octet-stream");
    // The same file was text/plain above; with libmagic switched off its content is not looked at
    // and the fallback answers.
    EXPECT_EQ(guessMimeType("", text.string(), kNoMagic), "application/octet-stream");

    EXPECT_EQ(environment(), before) << "loading libmagic changed the environment";
}

}  // namespace
