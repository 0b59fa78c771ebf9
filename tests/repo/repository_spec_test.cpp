// The repository word, read once: what the svn collector takes for an address is shown and kept
// secret as an address; every other word names an address only with its scheme.
#include "repo/repository_spec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RepositorySpec, SvnAddressIsReadAsTheCollectorReadsIt) {
    struct {
        const char* word;
        const char* type;
        const char* svnTarget;  // "" when the path is no svn repository address
        const char* shown;
    } cases[] = {
        {"svn:sv:Rq7pW3xZ@127.0.0.1:1/repo#12", "svn", "https://127.0.0.1:1/repo", "svn:********@127.0.0.1:1/repo#12"},
        {"svn:https://sv:Rq7pW3xZ@h.example/repo", "svn", "https://h.example/repo", "svn:https://********@h.example/repo"},
        {"svn:/srv/svn/a:b@c", "svn", "", "svn:/srv/svn/a:b@c"},
        {"svn", "svn", "", "svn"},
        {"git:sv:pw@h/x", "git", "", "git:sv:pw@h/x"},
        {"git:https://sv:Rq7pW3xZ@h/r.git", "git", "", "git:https://********@h/r.git"},
        {"1234:fixed a:b@c.example", "1234", "", "1234:fixed a:b@c.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const zol::RepositorySpec read = zol::readRepositorySpec(c.word);
        EXPECT_EQ(read.type, c.type);
        const std::optional<zol::Url> address =
            read.type == "svn" ? zol::svnRepositoryAddress(read.path) : std::optional<zol::Url>();
        EXPECT_EQ(address ? address->base(false) + "/" + address->path : "", c.svnTarget);
        EXPECT_EQ(zol::shownRepositoryWord(c.word), c.shown);
    }
    const std::optional<zol::Url> address = zol::svnRepositoryAddress("sv:Rq7pW3xZ@127.0.0.1:1/repo#12");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->user, "sv");
    EXPECT_EQ(address->password, "Rq7pW3xZ");
    EXPECT_EQ(address->fragment, "12");
}

}  // namespace
