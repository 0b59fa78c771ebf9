#include "config/config_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = zol::ConfigLine::Kind;

// The one reading of a line: what it is, and whether a '#' cut its value short.
TEST(ConfigLines, ReadsEachLineOnce) {
    const struct {
        const char* line;
        Kind kind;
        const char* name;
        const char* value;
        bool cut;
    } cases[] = {
        {"", Kind::empty, "", "", false},
        {"  # remote.domain=https://staging.example", Kind::empty, "", "", false},
        {"[ remote ]  # the server", Kind::section, "remote", "", false},
        {"[a=b]", Kind::setting, "[a", "b]", false},
        {"a stray line", Kind::malformed, "", "", false},
        {"remote.space=s", Kind::setting, "remote.space", "s", false},
        {"  remote.space = a/b  # note\r", Kind::setting, "remote.space", "a/b", false},
        {"remote.domain=https://u:pa#ss@h", Kind::setting, "remote.domain", "https://u:pa", true},
        {"remote.domain = \"https://u:pa#ss@h\"  # quoted", Kind::setting, "remote.domain", "https://u:pa#ss@h",
         false},
        {"k=a b#c", Kind::setting, "k", "a b", true},
        {"k=#all of it a comment", Kind::setting, "k", "", false},
        {"k =   ", Kind::setting, "k", "", false},
        {"=v", Kind::setting, "", "v", false},
        {"k=\"unterminated#x", Kind::setting, "k", "\"unterminated", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const zol::ConfigLine read = zol::readConfigLine(c.line);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.name, c.name);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.cut, c.cut);
    }
}

}  // namespace
