#include "convert/source_path.h"

#include "support/scoped_cwd.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

// Replaces "$W" by the test's working folder.
std::string expand(std::string text, const std::string& w) {
    for (std::size_t at = text.find("$W"); at != std::string::npos; at = text.find("$W", at + w.size()))
        text.replace(at, 2, w);
    return text;
}

class SourcePaths : public testing::Test {
protected:
    SourcePaths() : w_(boost::filesystem::canonical(dir_.path()).string() + "/w") {
        dir_.write("w/src/a.c", "");
        dir_.write("w/build/src/a.c", "");
    }
    vxtest::TempDir dir_;
    std::string w_;
};

TEST_F(SourcePaths, MakeRelativePath) {
    const struct {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"/w", "/w/src/a.c", "src/a.c"},
        {"/w/x", "/w/src/a.c", "../src/a.c"},
        {"/w/", "/w/src/a.c", "src/a.c"},
        {"/w", "/w", ""},
        {"/w", "/w/", ""},
        {"/W", "/w/a.c", "../w/a.c"},
        {"/w", "/w/src/../inc/b.h", "inc/b.h"},
        {"/w/./x/..", "/w//src/a.c", "src/a.c"},
        {"/a/b/c", "/x/y", "../../../x/y"},
        {"$W", "src/a.c", "src/a.c"},
        {"$W/x", "src/a.c", "../src/a.c"},
        {"src", "$W/src/a.c", "a.c"},
        {"", "src/./a.c", "src/./a.c"},
        {"/w", "", ""},
    };
    const vxtest::ScopedWorkingFolder cwd(w_);
    for (const auto& c : cases)
        EXPECT_EQ(zol::makeRelativePath(expand(c.base, w_), expand(c.path, w_)), c.expected)
            << c.base << " | " << c.path;
}

TEST_F(SourcePaths, NormalizeSourcePath) {
    const struct {
        const char* base;
        const char* cwd;
        const char* path;
        const char* expected;
    } cases[] = {
        {"", "$W", "src/a/.", "src/a"},
        {"", "$W", "src/a/", "src/a"},
        {"", "$W", ".", "."},
        {"", "$W", "/x/y.c", "/x/y.c"},
        {"", "$W", "src/../a.c", "src/../a.c"},
        {"", "$W", "src/a/././.", "src/a"},
        {"", "$W", "src/a//.//", "src/a"},
        {"", "$W", "src/./a/.", "src/./a"},
        {"", "$W", "./.", "."},
        {"", "$W", "/.", "/"},
        {"", "$W", "///./", "/"},
        {"", "$W", "//host/.", "//host/"},
        {"", "$W", "//host//./", "//host/"},
        {"", "$W", "//host", "//host"},
        {"", "$W", "//.", "//."},
        {"", "$W", "src/a/..", "src/a/.."},
        {"", "$W", "src/a/...", "src/a/..."},
        {"", "$W", "src/.a", "src/.a"},
        {"$W", "$W", "src/a.c", "src/a.c"},
        {"$W", "$W/build", "src/a.c", "build/src/a.c"},
        {"$W", "$W/build", "src/missing.c", "src/missing.c"},
        {"$W", "$W/build", "src/a.c/below", "src/a.c/below"},
        {"$W", "$W/build", "", "build"},
        {"$W", "$W/build", "src/.", "build/src"},
        {"$W", "$W", "/elsewhere/c.c", "../../elsewhere/c.c"},
        {"$W", "/", "$W/lib/c.c", "lib/c.c"},
        {"$W/", "/", "$W/lib/./c.c", "lib/c.c"},
    };
    for (const auto& c : cases) {
        const vxtest::ScopedWorkingFolder cwd(expand(c.cwd, w_));
        std::string expected = c.expected;
        if (expected.rfind("../../elsewhere", 0) == 0) {
            // Depth of the temporary folder: climb to the root, then down.
            expected.clear();
            for (const auto& part : boost::filesystem::path(w_).relative_path()) {
                (void)part;
                expected += "../";
            }
            expected += "elsewhere/c.c";
        }
        EXPECT_EQ(zol::normalizeSourcePath(expand(c.base, w_), expand(c.path, w_)), expected)
            << c.base << " | " << c.cwd << " | " << c.path;
    }
}

// A report may name a file by a path no file system accepts; that path names nothing here.
TEST_F(SourcePaths, PathTooLongCountsAsMissing) {
    const vxtest::ScopedWorkingFolder cwd(w_);
    const std::string longName(300, 'n');  // one component past NAME_MAX
    EXPECT_EQ(zol::normalizeSourcePath(w_, "src/" + longName + ".c"), "src/" + longName + ".c");
    std::string deep;
    for (int i = 0; i < 500; ++i) deep += "abcdefgh/";  // past PATH_MAX
    EXPECT_EQ(zol::normalizeSourcePath(w_, deep + "a.c"), deep + "a.c");
}

}  // namespace
