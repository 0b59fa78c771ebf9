#include "config/config_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = zol::ConfigLine::Kind;

// The one reading of a line: what it is, where a new value would go, and whether a '#' cut its
// value short.
TEST(ConfigLines, ReadsEachLineOnce) {
    const struct {
        const char* line;
        Kind kind;
        const char* name;
        const char* value;
        std::size_t valueAt;
        bool cut;
    } cases[] = {
        {"", Kind::empty, "", "", 0, false},
        {"  # remote.domain=https://staging.example", Kind::empty, "", "", 0, false},
        {"[ remote ]  # the server", Kind::section, "remote", "", 0, false},
        {"[a=b]", Kind::setting, "[a", "b]", 3, false},
        {"a stray line", Kind::malformed, "", "", 0, false},
        {"remote.space=s", Kind::setting, "remote.space", "s", 13, false},
        {"  remote.space = a/b  # note\r", Kind::setting, "remote.space", "a/b", 17, false},
        {"remote.domain=https://u:pa#ss@h", Kind::setting, "remote.domain", "https://u:pa", 14, true},
        {"remote.domain = \"https://u:pa#ss@h\"  # quoted", Kind::setting, "remote.domain", "https://u:pa#ss@h", 16,
         false},
        {"k=a b#c", Kind::setting, "k", "a b", 2, true},
        {"k=#all of it a comment", Kind::setting, "k", "", 2, false},
        {"k =   ", Kind::setting, "k", "", 3, false},
        {"=v", Kind::setting, "", "v", 1, false},
        {"k=\"unterminated#x", Kind::setting, "k", "\"unterminated", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const zol::ConfigLine read = zol::readConfigLine(c.line);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.name, c.name);
        EXPECT_EQ(read.value, c.value);
        if (c.kind == Kind::setting) {
            EXPECT_EQ(read.valueAt, c.valueAt);
        }
        EXPECT_EQ(read.cut, c.cut);
    }
}

// A save changes the lines of the keys it set or removed and leaves every other byte as the user
// wrote it.
TEST(ConfigLines, EditChangesOnlyTheLinesOfTheChangedKeys) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string text;
        zol::ConfigChanges changes;
        std::string edited;
    } cases[] = {
        {"a value replaced, its key and blanks kept, comments and blank lines alike",
         "# my server\n# remote.domain=https://staging.example\nremote.domain = https://old  # prod\n\nremote.space=s\n",
         {{"remote.domain", "https://new"}},
         "# my server\n# remote.domain=https://staging.example\nremote.domain = https://new\n\nremote.space=s\n"},
        {"a value cut at '#' replaced whole",
         "remote.domain=https://u:pa#ss@h\nremote.space=s\n",
         {{"remote.domain", "https://v:new@h"}},
         "remote.domain=https://v:new@h\nremote.space=s\n"},
        {"CRLF line ends and a byte-order mark stay, a new line takes CRLF",
         bom + "remote.domain=https://h\r\n# end\r\n",
         {{"remote.space", "s"}},
         bom + "remote.domain=https://h\r\nremote.space=s\r\n# end\r\n"},
        {"a key in a section keeps its section, a new key of that section joins it",
         "remote.domain=https://h\n\n[remote]\nproject=p\n\n[ci]\nbuild=7\n",
         {{"remote.project", "q"}, {"remote.space", "s"}},
         "remote.domain=https://h\n\n[remote]\nproject=q\nspace=s\n\n[ci]\nbuild=7\n"},
        {"a key of no section goes before the first section, not into one that would prefix it",
         "# settings\n[ci]\nbuild=7\n",
         {{"remote.space", "s"}},
         "remote.space=s\n# settings\n[ci]\nbuild=7\n"},
        {"a key of no section goes after the settings before the first section",
         "remote.domain=https://h\n# CI facts\n[ci]\nbuild=7\n",
         {{"remote.space", "s"}},
         "remote.domain=https://h\nremote.space=s\n# CI facts\n[ci]\nbuild=7\n"},
        {"a removed key loses every line, a key given twice keeps one",
         "ci.url=https://ci/1\nremote.space=a\n[ci]\nurl=https://ci/2\n[remote]\nspace=b\n",
         {{"ci.url", std::nullopt}, {"remote.space", "c"}},
         "[ci]\n[remote]\nspace=c\n"},
        {"no final line end stays so",
         "remote.domain=https://h",
         {{"remote.space", "s"}},
         "remote.domain=https://h\nremote.space=s"},
        {"no final line end, its line removed",
         "remote.domain=https://h\nci.url=u",
         {{"ci.url", std::nullopt}, {"remote.project", "p"}},
         "remote.domain=https://h\nremote.project=p"},
        {"comments alone take the new key after them",
         "# remote.domain=https://staging.example\n",
         {{"remote.domain", "https://h"}},
         "# remote.domain=https://staging.example\nremote.domain=https://h\n"},
        {"an empty file", "", {{"remote.space", "s"}, {"remote.project", "p"}}, "remote.project=p\nremote.space=s\n"},
        {"values that need quotes get them",
         "remote.space=s\n",
         {{"remote.space", "a # b"}, {"remote.project", " p"}},
         "remote.space=\"a # b\"\nremote.project=\" p\"\n"},
        {"a first line removed leaves a key that begins like a byte-order mark as it was",
         "a=1\n" + bom + "b=2\n",
         {{"a", std::nullopt}},
         bom + bom + "b=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zol::editConfigText(c.text, c.changes), c.edited);
        EXPECT_EQ(zol::editConfigText(c.text, {}), c.text);
    }
}

// A key the reader would read as another cannot be written as a new line.
TEST(ConfigLines, KeysThatWouldNotReadBackAreNotWritten) {
    for (const char* key : {"a#b", "a=b", " a", "a\nb"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(zol::editConfigText("", {{key, "v"}}), std::nullopt);
    }
}

}  // namespace
