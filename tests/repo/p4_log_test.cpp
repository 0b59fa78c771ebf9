// The Perforce collector over a stand-in p4 (no Perforce server here) that answers the commands
// the collector runs with what a server gives and records how it was called.
#include "repo/p4_log.h"

#include "support/gathered.h"
#include "support/scoped_cwd.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace fs = boost::filesystem;

namespace {

const char* const kStandIn = R"(#!/bin/sh
# Stand-in p4: answers from canned server output, records every call. What it writes on standard
# error is no answer.
{ printf 'ARGS'; printf ' [%s]' "$@"; printf ' P4PASSWD=[%s]\n' "${P4PASSWD-unset}"; } >> "$P4_RECORD"
while [ $# -gt 0 ]; do
  case $1 in -c|-p|-u|-P) shift 2 ;; *) break ;; esac
done
case "$*" in
  set) printf 'P4EDITOR=vi (set)\nP4PORT=ssl:perforce.test:1666 (set)\nP4CLIENT=ws-set (config)\n' ;;
  info) echo 'Client root: /from/a/warning' >&2; printf 'User name: ada\nClient name: ws\nClient root: /ws/root\n' ;;
  "changes -L -m1 //depot/proj/"*) printf 'Change 42 on 2024/05/01 by ada@ws\n\n\tFix the parser by rewriting the loop\n\n' ;;
  "changes //depot/proj/...@41,@42") printf 'Change 42 on 2024/05/01 by ada@ws '"'"'Fix'"'"'\nChange 41 on 2024/04/30 by bob@ws '"'"'Other'"'"'\n' ;;
  "changes //depot/proj/...@42,@42") printf 'Change 42 on 2024/05/01 by ada@ws '"'"'Fix'"'"'\n' ;;
  "where //depot/proj") printf '//depot/proj //ws/proj /ws/root/proj\n' ;;
  "describe 42") echo '... //depot/proj/warning.c#1 a warning, never a file of the change' >&2; cat <<'DESCRIBE'
Change 42 by ada@ws on 2024/05/01 10:00:00

	Fix the parser

Affected files ...

... //depot/proj/a.c#3 edit
... //depot/other/b.c#2 edit

Differences ...

==== //depot/proj/a.c#3 (text) ====

3c3
< old
---
> new
> newer
==== //depot/other/b.c#2 (text) ====

1c1
< x
---
> y
DESCRIBE
  ;;
  "describe 41") printf 'Change 41 by bob@ws on 2024/04/30 09:00:00\n\n\tOther\n\nAffected files ...\n\n... //depot/other/c.c#1 add\n\nDifferences ...\n' ;;
  "changes //depot/proj/...@40,@42") printf 'Change 42 on 2024/05/01 by ada@ws '"'"'Fix'"'"'\nChange 40 on 2024/04/29 by bob@ws '"'"'Lost'"'"'\n' ;;
  "describe 40") echo "Perforce client error: Connect to server failed" ; exit 1 ;;
  "changes -L -m1 //depot/empty/...#have") echo '//depot/empty/...#have - no such file(s).' >&2 ;;
  *) echo "unexpected: $*" >&2; exit 1 ;;
esac
)";

class P4Log : public testing::Test {
protected:
    vxtest::TempDir dir;
    vxtest::ScopedEnv env;
    fs::path record = dir.path() / "record";
    zol::RepoStats stats;

    void SetUp() override {
        const fs::path p4 = dir.write("bin/p4", kStandIn);
        fs::permissions(p4, fs::perms::owner_all);
        env.set("PATH", p4.parent_path().string() + ":/usr/bin:/bin").set("P4_RECORD", record.string());
        env.set("P4_PORT", "perforce.test:1666").set("P4_CLIENT", "ws").set("P4_USER", "ada").set("P4_TICKET", "T1CK3T");
        for (const char* name : {"P4PORT", "P4CLIENT", "P4_CHANGELIST", "P4PASSWD"}) env.unset(name);
    }

    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::istringstream in(fs::exists(record) ? vxtest::readFile(record) : "");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(P4Log, ChangesSinceThePreviousOneCountedBelowTheDepotPath) {
    stats.previousCommit = "40";
    ASSERT_EQ(zol::p4ChangeLog("//depot/proj/ \t", stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, "42");
    // The author is the word after the first " by ", also when the description holds another.
    EXPECT_EQ(stats.message, "Fix the parser by rewriting the loop\nauthor: ada@ws");
    EXPECT_EQ(stats.commits, 2);
    EXPECT_EQ(stats.files, 1);       // b.c is outside //depot/proj
    EXPECT_EQ(stats.insertions, 2);
    EXPECT_EQ(stats.deletions, 1);
    const std::string rule(80, '-');
    EXPECT_EQ(stats.text, "$ p4 changes -L @41,@42\n" + std::string(80, '=') + "\n" + rule +
                              "\nChange 42 by ada@ws on 2024/05/01 10:00:00\n\n\tFix the parser\n\n"
                              "Affected files ...\n\n... //depot/proj/a.c#3 edit\n... //depot/other/b.c#2 edit\n\n" +
                              rule + "\nChange 41 by bob@ws on 2024/04/30 09:00:00\n\n\tOther\n\n"
                              "Affected files ...\n\n... //depot/other/c.c#1 add\n\n");

    const std::string connection = "ARGS [-c] [ws] [-p] [perforce.test:1666] [-u] [ada] ";
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           connection + "[info] P4PASSWD=[T1CK3T]",
                           connection + "[changes] [-L] [-m1] [//depot/proj/...#have] P4PASSWD=[T1CK3T]",
                           connection + "[changes] [//depot/proj/...@41,@42] P4PASSWD=[T1CK3T]",
                           connection + "[where] [//depot/proj] P4PASSWD=[T1CK3T]",
                           connection + "[describe] [42] P4PASSWD=[T1CK3T]",
                           connection + "[describe] [41] P4PASSWD=[T1CK3T]",
                       }));
}

TEST_F(P4Log, WithoutPreviousCommitTheChangeBelowIsTaken) {
    ASSERT_EQ(zol::p4ChangeLog("//depot/proj", stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.previousCommit, "41");
    EXPECT_EQ(stats.commits, 1);
    EXPECT_EQ(stats.insertions, 2);
}

TEST_F(P4Log, ChangelistFromTheEnvironmentAndTheSameChangeAgain) {
    env.set("P4_CHANGELIST", "42");
    stats.previousCommit = "42";
    ASSERT_EQ(zol::p4ChangeLog("//depot/proj", stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.text, "No code changes since previous result set.");
    EXPECT_EQ(calls().at(1), "ARGS [-c] [ws] [-p] [perforce.test:1666] [-u] [ada] [changes] [-L] [-m1] "
                             "[//depot/proj/...@42] P4PASSWD=[T1CK3T]");
}

TEST_F(P4Log, ConnectionFromP4SetWhenTheEnvironmentHasNone) {
    env.unset("P4_PORT").unset("P4_CLIENT").unset("P4_USER").unset("P4_TICKET");
    env.set("P4CLIENT", "ws-env");
    ASSERT_EQ(zol::p4ChangeLog("//depot/proj", stats), zol::Gathered::changes) << stats.text;
    const auto lines = calls();
    EXPECT_EQ(lines.at(0), "ARGS [set] P4PASSWD=[unset]");
    EXPECT_EQ(lines.at(1), "ARGS [-c] [ws-env] [-p] [ssl:perforce.test:1666] [info] P4PASSWD=[unset]");
}

TEST_F(P4Log, Failures) {
    env.unset("P4_PORT").set("PATH", "/usr/bin:/bin");  // no p4 at all: "p4 set" cannot help
    EXPECT_EQ(zol::p4ChangeLog("//depot/proj", stats), zol::Gathered::nothing);
    EXPECT_EQ(stats.text, "Required 'P4PORT' and/or 'P4CLIENT' settings not defined.");

    env.set("P4_PORT", "perforce.test:1666").set("PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin");
    stats = {};
    EXPECT_EQ(zol::p4ChangeLog((dir.path() / "missing").string(), stats), zol::Gathered::nothing);
    EXPECT_EQ(stats.text, "Non-existing path to local 'p4' repository specified.");

    stats = {};
    EXPECT_EQ(zol::p4ChangeLog("//depot/unknown", stats), zol::Gathered::nothing);
    EXPECT_EQ(stats.text, "unexpected: changes -L -m1 //depot/unknown/...#have\n");

    // p4 may end with status 0 and say on standard error that it found nothing.
    stats = {};
    EXPECT_EQ(zol::p4ChangeLog("//depot/empty", stats), zol::Gathered::nothing);
    EXPECT_EQ(stats.text, "//depot/empty/...#have - no such file(s).\n");
}

// A change of the range whose description fails or does not come in time leaves the figures
// unknown; the built change and its description stay known.
TEST_F(P4Log, DescriptionThatFailsLeavesTheFiguresUnknown) {
    stats.previousCommit = "39";
    EXPECT_EQ(zol::p4ChangeLog("//depot/proj", stats), zol::Gathered::commit);
    EXPECT_EQ(stats.commit, "42");
    EXPECT_EQ(stats.message, "Fix the parser by rewriting the loop\nauthor: ada@ws");
    EXPECT_EQ(stats.text, "Perforce client error: Connect to server failed\n");
    EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions), std::make_tuple(0, 0, 0, 0));
}

}  // namespace
