// A push with --repo from the built client: the code changes reach the report and the result set.
#include "support/client_sandbox.h"
#include "support/fake_server.h"
#include "support/git_repo.h"
#include "support/run_program.h"

#include <boost/filesystem/operations.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::Answer;
using vxtest::ProgramResult;

// Runs the built client against a fake HTTP server and a real git repository, then checks the
// requests the server recorded. SetUp fixes the history and the canned answers, push() runs the
// client, and find() picks a recorded request for the test to inspect. The active result set names
// the first commit, so the changes to report are those of the two later commits.
class RepoPush : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::FakeServer fake;
    // Built from the sandbox's folders, which are ready here because base classes are constructed
    // before members.
    vxtest::GitRepo repo{work, home};
    std::string previous, head;

    void SetUp() override {
        previous = repo.commit("src/a.c", "int a;\n", "Start");
        repo.commit("src/a.c", "int a;\nint b;\n", "Add b");
        // The message has a body below its subject, so the description check fails if only the
        // first line is sent.
        head = repo.commit("src/c.c", "int c;\n", "Add c\n\nLonger text.");
        // The ids chain the answers: space 12 with active result set 5 leads to the next path,
        // whose commit_id is where the code changes start.
        fake.on("GET", "/api/projects/proj/spaces/team",
                Answer::json(200, R"({"id":12,"latest_result_set_id":5,"active_result_set_id":5})"));
        fake.on("GET", "/api/spaces/12/result_sets/5", Answer::json(200, R"({"id":5,"commit_id":")" + previous + R"("})"));
        fake.on("PUT", "/api/files", Answer::json(201, R"({"id":77})"));
        fake.on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99})"));
    }

    ProgramResult push(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "push");
        arguments.push_back("http://" + vxtest::kServerLogin + "127.0.0.1:" + std::to_string(fake.port()) + "/proj/team");
        std::vector<std::string> env = vxtest::gitEnvironment(home);
        // Removes by position, so it depends on those two entries coming first in gitEnvironment's
        // list.
        env.erase(env.begin(), env.begin() + 2);  // HOME and PATH come from the sandbox
        return runIn(VX_CLIENT_BINARY, arguments, env);
    }

    // Returns the first match, or null if there is none. The pointer leads into a copy that the
    // next call on the same thread replaces, so finish with one result before asking for another.
    const vxtest::RecordedRequest* find(const std::string& method, const std::string& path) const {
        static thread_local std::vector<vxtest::RecordedRequest> kept;
        kept = fake.requests();
        for (const vxtest::RecordedRequest& request : kept)
            if (request.method == method && request.path == path) return &request;
        return nullptr;
    }

    // The result set was made for the head commit, described by its message.
    void expectResultSetOfTheHeadCommit() const {
        const vxtest::RecordedRequest* created = find("POST", "/api/spaces/12/result_sets");
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(created);
        const boost::json::object body = boost::json::parse(created->body).as_object();
        EXPECT_EQ(body.at("commit_id"), head.c_str());
        EXPECT_EQ(body.at("description"), "Add c\n\nLonger text.\n\nauthor: Ada Tester <ada@example.test>");
    }
};

TEST_F(RepoPush, CodeChangesSinceTheActiveResultSetAreUploaded) {
    const ProgramResult result = push({"--repo", "git"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(result.out.rfind("Gathering \"git\" repo stats...\nUploading to Vorlandix (", 0), 0u) << result.out;

    expectResultSetOfTheHeadCommit();

    const vxtest::RecordedRequest* upload = find("PUT", "/api/files");
    ASSERT_TRUE(upload);
    EXPECT_NE(upload->body.find("name=\"Code Change\""), std::string::npos);
    // After the first commit come two commits that touch two files, add two lines and delete none;
    // changing the history in SetUp changes these figures.
    EXPECT_NE(upload->body.find("2, 2, 2, 0"), std::string::npos) << upload->body;
    EXPECT_NE(upload->body.find("--repo=&quot;git&quot;"), std::string::npos);
}

TEST_F(RepoPush, MessageOptionWinsAndAFailureDoesNotStopThePush) {
    ProgramResult result = push({"--repo", "git", "--message", "Given text"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // Equality also shows that no author line is appended to a given message.
    EXPECT_EQ(boost::json::parse(find("POST", "/api/spaces/12/result_sets")->body).as_object().at("description"),
              "Given text");

    // Without this, find() would return the first push's requests, and the check for no upload
    // would fail.
    fake.clearRequests();
    result = push({"--repo", "git:" + (dir.path() / "nowhere").string()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Error: failed gathering 'git:" + (dir.path() / "nowhere").string() +
                              "' repo stats! Non-existing path to local 'git' repository specified.\n"),
              std::string::npos)
        << result.out;
    // Nothing else to push: the result set is made without a report.
    EXPECT_EQ(find("PUT", "/api/files"), nullptr);
    EXPECT_FALSE(boost::json::parse(find("POST", "/api/spaces/12/result_sets")->body).as_object().contains("commit_id"));
}

// A default CI checkout holds one commit: the result set still names it and its message, the
// report holds no figures at all, and the client says once why and what to do.
TEST_F(RepoPush, ShallowCloneNamesTheCommitAndSendsNoFigures) {
    const fs::path clone = dir.path() / "shallow";
    repo.git({"clone", "-q", "--depth", "1", "file://" + work.string(), clone.string()});
    // Gives the push a report to upload, so that the absence of figures can be checked in it.
    dir.write("work/results.xml", R"(<testsuite name="s" tests="1"><testcase name="t" classname="c"/></testsuite>)");
    const std::string repository = "git:" + (clone / ".git").string();
    const ProgramResult result = push({"--repo", repository, "results.xml"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::string advice = "Error: failed gathering '" + repository +
                               "' repo stats! The code changes are not known: this shallow clone does not hold commit " +
                               previous + ". Fetch more history (fetch-depth: 0 in a GitHub Actions checkout, or git "
                               "fetch --deepen=N).\n";
    const std::size_t said = result.out.find(advice);
    EXPECT_NE(said, std::string::npos) << result.out;
    // Searching on from the end of the first advice shows that it is not repeated.
    EXPECT_EQ(result.out.find("Fetch more history", said + advice.size()), std::string::npos) << result.out;

    expectResultSetOfTheHeadCommit();

    const vxtest::RecordedRequest* upload = find("PUT", "/api/files");
    ASSERT_TRUE(upload);
    EXPECT_NE(upload->body.find("<test_case name=\"t\""), std::string::npos) << upload->body;
    EXPECT_EQ(upload->body.find("Code Change"), std::string::npos) << upload->body;
    EXPECT_EQ(upload->body.find("cc_stats"), std::string::npos) << upload->body;
}

}  // namespace
