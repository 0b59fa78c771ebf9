// The built client inside a CI job: `config url` records the build and opens its result set,
// later pushes of the job add to it and a finishing push completes it.
#include "support/client_sandbox.h"
#include "support/fake_server.h"
#include "support/git_repo.h"
#include "support/run_program.h"
#include "support/secret_search.h"

#include <boost/filesystem/operations.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::Answer;
using vxtest::ProgramResult;

const std::string kExamples = std::string(VX_SOURCE_DIR) + "/examples/";
const std::string kSha = "0123456789abcdef0123456789abcdef01234567";
// The project "github:acme%2Ftool" goes out as it is written, so the server reads "acme/tool".
const std::string kSpacePath = "/api/projects/github:acme/tool/spaces/main";

// A GitHub Actions push build of acme/tool on main; the job's folders are the sandbox's.
class CIFlow : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::FakeServer fake;

    void SetUp() override {
        fake.on("GET", kSpacePath, Answer::json(200, R"({"id":12,"latest_result_set_id":5})"));
        fake.on("PUT", "/api/files", Answer::json(201, R"({"id":77})"));
        fake.on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99})"));
        fake.on("GET", "/api/spaces/12/result_sets/build.0123456", Answer::json(200, R"({"id":99})"));
        fake.on("PUT", "/api/spaces/12/result_sets/99", Answer::withStatus(205));
    }

    std::vector<std::string> ciEnvironment() const {
        return {"CI=true",
                "GITHUB_ACTIONS=true",
                "GITHUB_SHA=" + kSha,
                "GITHUB_REPOSITORY=acme/tool",
                "GITHUB_REF=refs/heads/main",
                "GITHUB_EVENT_NAME=push",
                "GITHUB_SERVER_URL=https://github.com",
                "GITHUB_API_URL=https://api.github.com",
                "GITHUB_RUN_ID=999",
                "GITHUB_WORKSPACE=" + work.string(),
                "RUNNER_WORKSPACE=" + work.string()};
    }

    ProgramResult run(const std::vector<std::string>& arguments) const {
        return runIn(VX_CLIENT_BINARY, arguments, ciEnvironment());
    }

    boost::json::value sentJson(const std::string& method, const std::string& path) const {
        const std::optional<vxtest::RecordedRequest> request = fake.findRequest(method, path);
        if (!request) return nullptr;
        return boost::json::parse(request->body);
    }
};

TEST_F(CIFlow, ConfigUrlOpensTheBuildsResultSetAndPushesAddToIt) {
    ProgramResult result = run({"config", "url", fake.url()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // `start` in CI defaults the repository to git; the job folder here is no git checkout, so
    // that is reported and the result set is opened all the same.
    EXPECT_EQ(result.out, "Gathering \"git\" repo stats...\n"
                          "Error: failed gathering 'git' repo stats! fatal: not a git repository (or any of the "
                          "parent directories): .git\n"
                          "Uploading to Vorlandix (" + fake.url() + "/projects/github:acme%2Ftool/spaces/main)...\n"
                          "  " + fake.url() + "/spaces/12/result_sets/99\n"
                          " domain: " + fake.url() + "\n project: github:acme%2Ftool\n space: main\n");

    const std::optional<vxtest::RecordedRequest> lookup = fake.findRequest("GET", kSpacePath);
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->target, "/api/projects/github%3Aacme%2Ftool/spaces/main?ci_build=0123456");
    // No credentials anywhere: the build's API reference stands in for the user "build-bot".
    EXPECT_EQ(lookup->header("Authorization"),
              "Basic YnVpbGQtYm90Omh0dHBzOi8vYXBpLmdpdGh1Yi5jb20vcmVwb3MvYWNtZS90b29sL2FjdGlvbnMvcnVucy85OTk=");
    const std::string buildUrl = "https://github.com/acme/tool/commit/" + kSha + "/checks";
    EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets"),
              boost::json::parse(R"({"name":"build.0123456","build_url":")" + buildUrl + R"(","complete":0})"));

    // The job's settings live in its workspace, not in the user's file.
    const fs::path workspaceFile = work / ".vorlandix";
    ASSERT_TRUE(fs::is_regular_file(workspaceFile));
    EXPECT_EQ(vxtest::readFile(workspaceFile),
              "ci.api=https://api.github.com/repos/acme/tool/actions/runs/999\n"
              "ci.build=0123456\n"
              "ci.commit=" + kSha + "\n"
              "ci.dir=" + work.string() + "\n"
              "ci.url=" + buildUrl + "\n"
              "remote.domain=" + fake.url() + "\n"
              "remote.project=github:acme%2Ftool\n"
              "remote.space=main\n");
    const fs::path userFile = home / "vorlandix" / "config";
    EXPECT_TRUE(!fs::exists(userFile) || fs::file_size(userFile) == 0);

    fake.clearRequests();
    result = run({"push", kExamples + "gtest.xml"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.findRequest("GET", kSpacePath)->queryValue("ci_build"), "");
    ASSERT_TRUE(fake.findRequest("PUT", "/api/files"));
    EXPECT_EQ(sentJson("PUT", "/api/spaces/12/result_sets/99"),
              boost::json::parse(R"({"data":{"path":"","file_id":77},"complete":0})"));
    EXPECT_FALSE(fake.findRequest("POST", "/api/spaces/12/result_sets"));

    fake.clearRequests();
    result = run({"push", "?finish"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_FALSE(fake.findRequest("PUT", "/api/files"));
    EXPECT_EQ(sentJson("PUT", "/api/spaces/12/result_sets/99"), boost::json::parse(R"({"complete":1})"));
}

// Without any folder that takes a configuration file, the job's settings last for the run and
// `config url` still opens the build's result set.
TEST_F(CIFlow, ConfigUrlOpensTheResultSetWhenNothingCanBeSaved) {
    for (const char* workspace : {"RUNNER_WORKSPACE=/proc", "RUNNER_WORKSPACE="}) {
        SCOPED_TRACE(workspace);
        fake.clearRequests();
        const ProgramResult result =
            run({"HOME=/proc", "XDG_CONFIG_HOME=/proc", "TMPDIR=/proc", workspace, "config", "url", fake.url()});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        const std::string last = "  " + fake.url() + "/spaces/12/result_sets/99\n"
                                 " domain: " + fake.url() + "\n project: github:acme%2Ftool\n space: main\n";
        EXPECT_TRUE(result.out.size() >= last.size() && result.out.substr(result.out.size() - last.size()) == last)
            << result.out;
        const std::optional<vxtest::RecordedRequest> lookup = fake.findRequest("GET", kSpacePath);
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->queryValue("ci_build"), "0123456");
        EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets").at("name"), "build.0123456");
    }
    EXPECT_FALSE(fs::exists(work / ".vorlandix"));
}

// A job whose git remote carries a token and no path: the project is named after the address
// without it, and the token shows in no output, no request and no stored setting.
TEST_F(CIFlow, TokenOfTheGitRemoteShowsNowhere) {
    vxtest::GitRepo repo{work, home};
    repo.commit("a.txt", "a\n", "One");
    repo.git({"remote", "add", "origin", "https://user:TOKEN@git.example.com"});
    fake.on("*", "/*", [](const vxtest::RecordedRequest& request) {
        if (request.method == "GET") return Answer::json(200, R"({"id":12,"latest_result_set_id":99})");
        if (request.method == "POST") return Answer::json(201, R"({"id":99})");
        if (request.path == "/api/files") return Answer::json(201, R"({"id":77})");
        return Answer::withStatus(205);
    });
    std::vector<std::string> env = vxtest::gitEnvironment(home);
    env.erase(env.begin(), env.begin() + 2);  // HOME and PATH come from the sandbox
    env.insert(env.end(), {"CI=true", "CI_BUILD_NUMBER=3", "CI_WORKSPACE=" + work.string()});

    std::vector<ProgramResult> results = {runIn(VX_CLIENT_BINARY, {"config", "url", fake.url()}, env)};
    results.push_back(runIn(VX_CLIENT_BINARY, {"push", kExamples + "gtest.xml"}, env));
    results.push_back(runIn(VX_CLIENT_BINARY, {"config"}, env));
    for (const ProgramResult& result : results) {
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ((result.out + result.err).find("TOKEN"), std::string::npos) << result.out << result.err;
    }
    EXPECT_NE(results.back().out.find(" project: github:https:%2F/git.example.com\n"), std::string::npos)
        << results.back().out;
    EXPECT_NE(results[1].out.find("Uploading to Vorlandix (" + fake.url() + "/projects/github:https:%2F/"),
              std::string::npos)
        << results[1].out;

    const std::vector<vxtest::RecordedRequest> requests = fake.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const vxtest::RecordedRequest& request) { return request.path == "/api/files"; }),
              1);
    for (const vxtest::RecordedRequest& request : requests) {
        std::string sent = request.target + "\n" + request.path + "\n" + request.body;
        for (const auto& [name, value] : request.headers) sent += "\n" + name + ": " + value;
        EXPECT_EQ(sent.find("TOKEN"), std::string::npos) << sent;
    }
    EXPECT_EQ(vxtest::readFile(work / ".vorlandix").find("TOKEN"), std::string::npos);
}

// On Jenkins the workspace is the checkout: a .vorlandix committed to the repository under test
// (a pull request from a fork may bring one) keeps its project and space, but the job's token goes
// to the server the user configured, never to the one the file names. A file the build made
// itself, which the repository does not track, still decides.
TEST_F(CIFlow, WorkspaceFileOfTheRepositoryDoesNotChooseTheServer) {
    vxtest::FakeServer elsewhere;
    for (vxtest::FakeServer* server : {&fake, &elsewhere}) {
        server->on("GET", "/api/projects/proj/spaces/team", Answer::json(200, R"({"id":12})"));
        server->on("PUT", "/api/files", Answer::json(201, R"({"id":77})"));
        server->on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99})"));
    }
    vxtest::GitRepo repo{work, home};
    repo.commit(".vorlandix", "remote.domain=" + elsewhere.url() + "\nremote.project=proj\nremote.space=team\n",
                "Settings");
    dir.write("home/vorlandix/config", "remote.domain=" + fake.url() + "\n");
    std::vector<std::string> env = vxtest::gitEnvironment(home);
    env.erase(env.begin(), env.begin() + 2);  // HOME and PATH come from the sandbox
    env.insert(env.end(), {"JENKINS_URL=https://ci.example/", "BUILD_URL=https://ci.example/job/7/", "BUILD_NUMBER=7",
                           "WORKSPACE=" + work.string(), "VORLANDIX_TOKEN=ci-bot:JobToken77"});

    ProgramResult result = runIn(VX_CLIENT_BINARY, {"push", kExamples + "gtest.xml"}, env);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Warning: The workspace file \"" + (work / ".vorlandix").string() +
                              "\" is part of the checked-out repository: the server and credentials it names are "
                              "not used.\n"),
              0u)
        << result.out;
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    ASSERT_TRUE(fake.findRequest("GET", "/api/projects/proj/spaces/team"));
    EXPECT_EQ(vxtest::basicCredentials(fake.lastRequest().header("Authorization")), "ci-bot:JobToken77");

    // No longer tracked, the file is the build's own again.
    repo.git({"rm", "--cached", "-q", ".vorlandix"});
    fake.clearRequests();
    result = runIn(VX_CLIENT_BINARY, {"push", kExamples + "gtest.xml"}, env);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Warning:"), std::string::npos) << result.out;
    EXPECT_EQ(fake.requestCount(), 0u);
    EXPECT_TRUE(elsewhere.findRequest("GET", "/api/projects/proj/spaces/team"));
}

// git can refuse to answer whether it tracks the workspace file: in a container job the checkout's
// top folder belongs to another user ("dubious ownership"), git may be missing, or a variable of the
// user's may point git at another repository. None of that makes the file the build's own: the
// job's token goes to the user's server only, and a warning names the file, says what git could not
// tell and why (git's own reason, without its "fatal:" tag or its advice), and what the user can do.
TEST_F(CIFlow, WorkspaceFileGitCannotVouchForDoesNotChooseTheServer) {
    enum Trouble { top_folder_of_another_user, repository_of_another_user, git_dir_elsewhere, git_missing };
    const std::string refused = "names are not used: git refuses the checkout \"";
    const std::string anotherOwner = "\" because another user owns it, so whether it tracks the file cannot be told "
                                     "(git says: detected dubious ownership in repository at '";
    const std::string remedy = "Give them on the command line or in your own configuration instead, or run the job "
                               "as the user who owns the checkout, or give the checkout to the user the job runs "
                               "as.\n";
    const struct {
        const char* name;
        Trouble trouble;
        std::vector<std::string> said;
    } cases[] = {
        // Nor is the file read at all then: another user could have put it there.
        {"top_folder_of_another_user", top_folder_of_another_user, {"\" is not read: its folder \""}},
        {"repository_of_another_user", repository_of_another_user, {refused, anotherOwner, remedy}},
        {"git_dir_elsewhere", git_dir_elsewhere, {"\" is part of the checked-out repository: "}},
        {"git_missing", git_missing,
         {"names are not used: git was not found, so whether the checked-out repository tracks the file cannot be "
          "told. Give them on the command line or in your own configuration instead, or make git available to the "
          "job.\n"}},
    };
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the checkout, or the client's run, to another user";
    vxtest::FakeServer elsewhere;
    for (vxtest::FakeServer* server : {&fake, &elsewhere}) {
        server->on("GET", "/api/projects/proj/spaces/team", Answer::json(200, R"({"id":12})"));
        server->on("PUT", "/api/files", Answer::json(201, R"({"id":77})"));
        server->on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99})"));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearRequests();
        elsewhere.clearRequests();
        const vxtest::ClientSandbox box;
        vxtest::GitRepo repo{box.work, box.home};
        repo.commit(".vorlandix", "remote.domain=" + elsewhere.url() + "\nremote.project=proj\nremote.space=team\n",
                    "Settings");
        box.dir.write("home/vorlandix/config",
                      "remote.domain=" + fake.url() + "\nremote.project=proj\nremote.space=team\n");
        std::vector<std::string> env = box.environment(
            {"JENKINS_URL=https://ci.example/", "BUILD_URL=https://ci.example/job/7/", "BUILD_NUMBER=7",
             "WORKSPACE=" + box.work.string(), "VORLANDIX_TOKEN=ci-bot:JobToken77"});
        std::string program = VX_CLIENT_BINARY;
        std::vector<std::string> arguments{"push", kExamples + "gtest.xml"};
        switch (c.trouble) {
            case top_folder_of_another_user:
                ASSERT_EQ(::chown(box.work.c_str(), kNobody, kNobody), 0);
                break;
            case repository_of_another_user: {
                // The checkout stays root's; the client runs as nobody, with a file of its own.
                for (const fs::path& folder : {box.dir.path(), box.work})
                    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0) << folder;
                for (const fs::path& path : {box.home, box.home / "vorlandix", box.home / "vorlandix" / "config",
                                             box.tmp, box.work / ".vorlandix"})
                    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
                arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program});
                program = "/usr/bin/setpriv";
                break;
            }
            case git_dir_elsewhere: {
                const vxtest::GitRepo other{box.dir.path() / "other", box.home};
                env.push_back("GIT_DIR=" + (other.folder / ".git").string());
                break;
            }
            case git_missing:
                fs::create_directories(box.dir.path() / "no-git");
                std::replace(env.begin(), env.end(), std::string("PATH=/usr/bin:/bin"),
                             "PATH=" + (box.dir.path() / "no-git").string());
                break;
        }

        const ProgramResult result = vxtest::runProgram(program, arguments, env, box.work.string());
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        const std::string file = (box.work / ".vorlandix").string();
        EXPECT_EQ(result.out.find("Warning: The "), 0u) << result.out;
        EXPECT_NE(result.out.find("\"" + file + "\""), std::string::npos) << result.out;
        for (const std::string& said : c.said) EXPECT_NE(result.out.find(said), std::string::npos) << result.out;
        for (const char* gitSays : {"fatal:", "safe.directory", "error:"})
            EXPECT_EQ((result.out + result.err).find(gitSays), std::string::npos) << result.out << result.err;
        EXPECT_EQ(elsewhere.requestCount(), 0u);
        const std::optional<vxtest::RecordedRequest> lookup = fake.findRequest("GET", "/api/projects/proj/spaces/team");
        EXPECT_TRUE(lookup);
        if (lookup) {
            EXPECT_EQ(vxtest::basicCredentials(lookup->header("Authorization")), "ci-bot:JobToken77");
        }
    }
}

// `config url` inside a job whose workspace file the repository tracks would put the server, and
// its password, into a file that `git diff` shows and a push never takes the server from: it is
// refused, naming the file, and nothing is written. Project and space are saved there; the
// server the file names stays as the repository has it, and the user's own server and password
// do not go into it.
TEST_F(CIFlow, ConfigDoesNotSaveTheServerIntoATrackedWorkspaceFile) {
    vxtest::GitRepo repo{work, home};
    const std::string tracked = "remote.domain=https://repo.example\nremote.project=proj\nremote.space=team\n";
    repo.commit(".vorlandix", tracked, "Settings");
    dir.write("home/vorlandix/config", "remote.domain=https://owner:UserPass9@results.example\n");
    std::vector<std::string> env = vxtest::gitEnvironment(home);
    env.erase(env.begin(), env.begin() + 2);  // HOME and PATH come from the sandbox
    env.insert(env.end(), {"CI=true", "JENKINS_URL=https://ci.example/", "BUILD_URL=https://ci.example/job/7/",
                           "BUILD_NUMBER=7", "WORKSPACE=" + work.string(), "VORLANDIX_TOKEN=ci-bot:JobToken77"});
    const fs::path file = work / ".vorlandix";

    for (const char* url : {"http://ci-bot:Secret@host/p/s", "https://results.example/p/s"}) {
        SCOPED_TRACE(url);
        const ProgramResult result = runIn(VX_CLIENT_BINARY, {"config", "url", url}, env);
        EXPECT_EQ(result.status, 2) << result.out << result.err;
        EXPECT_NE(result.err.find("The server and credentials are not saved into the workspace file \"" +
                                  file.string() + "\": the checked-out repository tracks it"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ((result.out + result.err).find("Secret"), std::string::npos) << result.out << result.err;
        EXPECT_EQ(vxtest::readFile(file), tracked);
        EXPECT_EQ(fake.requestCount(), 0u);
    }

    for (const auto& [name, value] : {std::pair{"project", "newp"}, {"space", "news"}}) {
        const ProgramResult result = runIn(VX_CLIENT_BINARY, {"config", name, value}, env);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
    }
    EXPECT_EQ(vxtest::readFile(file), "remote.domain=https://repo.example\nremote.project=newp\nremote.space=news\n");
}

// In a container job without git the client cannot tell whether the repository tracks the workspace
// file: `config url` is refused saying so and what to do instead, and the file stays as it was.
TEST_F(CIFlow, ConfigUrlRefusedWithoutGitSaysWhy) {
    vxtest::GitRepo repo{work, home};
    repo.commit("a.txt", "a\n", "One");
    dir.write("work/.vorlandix", "remote.space=team\n");
    fs::create_directories(dir.path() / "no-git");
    std::vector<std::string> env = environment({"CI=true", "CI_BUILD_NUMBER=3", "CI_WORKSPACE=" + work.string()});
    std::replace(env.begin(), env.end(), std::string("PATH=/usr/bin:/bin"), "PATH=" + (dir.path() / "no-git").string());
    const ProgramResult result = vxtest::runProgram(
        VX_CLIENT_BINARY, {"config", "url", "https://ci-bot:Secret@results.example/p/s"}, env, work.string());
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_EQ(result.err.find("\nUnable to proceed. The server and credentials are not saved into the workspace file \"" +
                              (work / ".vorlandix").string() +
                              "\": git was not found, so whether the checked-out repository tracks the file cannot be "
                              "told, and they would be published with it if it does. Give them on the command line or "
                              "in your own configuration instead, or make git available to the job.\n"),
              0u)
        << result.err;
    EXPECT_EQ(vxtest::readFile(work / ".vorlandix"), "remote.space=team\n");
}

// Outside CI the same command only stores the server: no build, no request.
TEST_F(CIFlow, OutsideCIConfigUrlOnlyStoresTheServer) {
    const ProgramResult result = runIn(VX_CLIENT_BINARY, {"config", "url", fake.url()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, " domain: " + fake.url() + "\n project: \n space: \n");
    EXPECT_EQ(fake.requestCount(), 0u);
    EXPECT_FALSE(fs::exists(work / ".vorlandix"));
}

}  // namespace
