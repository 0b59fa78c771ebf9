// The built client keeps every credential to the host the user sent it to: no request without a
// host, no password read as a host or a path, no address shown or sent with its credentials.
#include "support/client_sandbox.h"
#include "support/report_tree.h"
#include "support/run_program.h"
#include "support/secret_search.h"
#include "support/space_server.h"
#include "support/temp_dir.h"
#include "support/uploaded_report.h"
#include "support/user_groups.h"

#include <boost/filesystem/operations.hpp>
#include <boost/json.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using vxtest::Answer;
using vxtest::ProgramResult;

const std::string kExamples = std::string(VX_SOURCE_DIR) + "/examples/";
const std::string kRunnerDir = std::string(VX_TEST_DATA_DIR) + "/gavrel";
const std::string kSecret = "S3cretPw";
const std::string kMask = "********";

class CredentialsStayHome : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;

    void SetUp() override {
        fake.on("GET", "/api/spaces/12/result_sets/*", Answer::json(200, R"({"id":55})"));
        fake.on("PUT", "/api/spaces/12/result_sets/*", Answer::withStatus(205));
    }

    ProgramResult run(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv = {}) const {
        return runIn(VX_CLIENT_BINARY, arguments, extraEnv);
    }

    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(fake.port()); }
    std::string spaceUrl(const std::string& suffix = "", const std::string& credentials = vxtest::kServerLogin) const {
        return "http://" + credentials + hostAndPort() + "/proj/team" + suffix;
    }
    // Every request, whatever host it names, reaches the fake server as a proxy.
    std::vector<std::string> throughProxy() const {
        return {"http_proxy=" + fake.url(), "HTTP_PROXY=" + fake.url(), "https_proxy=" + fake.url(),
                "HTTPS_PROXY=" + fake.url()};
    }
    // The report the push uploaded; a test failure when it uploaded none.
    void readUpload(vxtest::UploadedReport& report) const {
        const std::optional<vxtest::RecordedRequest> upload = fake.findRequest("PUT", "/api/files");
        if (upload) vxtest::readUploaded(upload->body, report);
        else ADD_FAILURE() << "no report was uploaded";
    }
    void expectSecretNowhere(const std::string& secret, const ProgramResult& result) const {
        vxtest::expectSecretNowhere(secret, result, fake, {home, tmp, work});
    }
};

struct RefusedUrl {
    const char* name;
    const char* credentials;  // put before the host: "user:password@"
    const char* host;         // empty: the fake server's address and port
};

// Texts whose host is empty, or whose authority holds a '/', '@' or blank in the password: each
// once made a request to a host named by a piece of the text.
const RefusedUrl kRefusedUrls[] = {
    {"localhost", "alice:S3cretPw@", "localhost"},
    {"dot_host", "alice:S3cretPw@", "."},
    {"no_host", "alice:S3cretPw@", "-"},
    {"slash_in_password", "alice:ab/S3cretPw@", ""},
    {"at_in_password", "alice:ab@S3cretPw@", ""},
    {"blank_in_password", "alice:ab S3cretPw@", ""},
};

TEST_F(CredentialsStayHome, UrlWithoutAUsableHostIsRefusedBeforeAnyRequest) {
    const fs::path schema = dir.write("work/schema.json", "{}\n");
    for (const RefusedUrl& refused : kRefusedUrls) {
        SCOPED_TRACE(refused.name);
        const std::string host = refused.host[0] == '\0' ? hostAndPort() : refused.host[0] == '-' ? "" : refused.host;
        const std::string url = std::string("http://") + refused.credentials + host + "/proj/team";
        const std::vector<std::vector<std::string>> commands = {
            {"push", kExamples + "gtest.xml", url},
            {"push", url + "?add#nightly"},
            {"run", "--push", url + "?start", "file://" + schema.string()},
        };
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command.front() + " " + command.back());
            fake.clearRequests();
            std::vector<std::string> env = throughProxy();
            env.push_back("GAVREL_DIR=" + kRunnerDir);
            const fs::path runnerRecord = dir.path() / "runner-arguments";
            env.push_back("STANDIN_RECORD=" + runnerRecord.string());
            const ProgramResult result = run(command, env);
            EXPECT_EQ(result.status, 2) << result.out << result.err;
            // run settles its push target before the runner starts, so the runner never runs; a
            // text that reads as no URL has no mode
            const bool noMode = command.front() == "run" && refused.host[0] == '\0';
            EXPECT_NE(result.err.find(noMode ? "Unable to proceed. Unknown upload mode."
                                             : "Unable to proceed. Invalid URL specified."),
                      std::string::npos)
                << result.err;
            EXPECT_FALSE(fs::exists(runnerRecord));
            EXPECT_EQ(fake.requestLines(), std::vector<std::string>());
            expectSecretNowhere(kSecret, result);
        }
        // config url keeps refusing them, and stores nothing of them.
        fake.clearRequests();
        const ProgramResult result = run({"config", "url", url}, throughProxy());
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Invalid option value specified."), std::string::npos) << result.err;
        EXPECT_EQ(fake.requestLines(), std::vector<std::string>());
        expectSecretNowhere(kSecret, result);
    }
}

TEST_F(CredentialsStayHome, ConfigUrlStoresOnlyWhatTheTextClearlyNames) {
    struct {
        const char* text;
        const char* shown;  // the printed settings; empty when the text is refused
    } cases[] = {
        {"https://admin:S3cretPw@h.example/p/s", " domain: https://********@h.example\n project: p\n space: s\n"},
        {"https://admin:pa:S3cretPw@h.example:8443/p", " domain: https://********@h.example:8443\n project: p\n space: \n"},
        {"admin:S3cretPw@h.example/p/s", " domain: https://********@h.example\n project: p\n space: s\n"},
        {"https://admin:pa/S3cretPw@h.example/p/s", ""},
        {"https://us:p@S3cretPw@h/p/s", ""},
        {"https://admin:pa S3cretPw@h.example/p/s", ""},
        {"https://h.example:S3cretPw/p/s", ""},
        {"https://admin:S3cretPw@/p/s", ""},
        {"http://admin:S3cretPw@localhost/p/s", ""},
        // a password holding '?', '#' or quotes is read, stored and shown masked whole
        {"https://bob:se?S3cretPw@h.example/p/s", " domain: https://********@h.example\n project: p\n space: s\n"},
        {"https://bob:se#S3cretPw@h.example/p/s", " domain: https://********@h.example\n project: p\n space: s\n"},
        {"https://bob:se'S3cretPw\"@h.example/p/s", " domain: https://********@h.example\n project: p\n space: s\n"},
        {"bob:se?S3cretPw@h.example/p/s", " domain: https://********@h.example\n project: p\n space: s\n"},
        {"HTTPS://admin:S3cretPw@h.example/p/s", " domain: https://********@h.example\n project: p\n space: s\n"},
        {"ftp://admin:S3cretPw@h.example/p/s", ""},
        {"bob:pa/S3cretPw@other.example/proj/space", ""},
        {"http://admin:S3cretPw@127.0.0.1:70000/p/s", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fs::remove_all(home / "vorlandix");
        const ProgramResult result = run({"config", "url", c.text});
        if (c.shown[0] != '\0') {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, c.shown);
            // the configuration file keeps the credentials, for the user only
            vxtest::expectSecretNowhere(kSecret, result, fake, {tmp, work});
        } else {
            EXPECT_EQ(result.status, 2);
            EXPECT_NE(result.err.find("Invalid option value specified."), std::string::npos) << result.err;
            expectSecretNowhere(kSecret, result);
        }
    }
}

TEST_F(CredentialsStayHome, StoredDomainIsShownWithNothingOfItsPassword) {
    struct {
        const char* domain;
        const char* shown;
    } cases[] = {
        {"https://us:p@S3cretPw@h", " domain: https://********@h\n"},
        {"https://bob:se?S3cretPw@h", " domain: https://********@h\n"},
        {"//user:S3cretPw@h", " domain: //********@h\n"},
        {"user:S3cretPw@h", " domain: ********@h\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.domain);
        dir.write("home/vorlandix/config", std::string("remote.domain=") + c.domain + "\n");
        const ProgramResult result = run({"config"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.shown);
    }
}

// With a server configured, a push target whose scheme the client does not speak, or whose
// credentials make no URL, is refused: once it went to the configured server as a project and
// space named by pieces of the password, with the configured credentials.
TEST_F(CredentialsStayHome, TargetsWithoutAUsableReadingAreRefusedBeforeAnyRequest) {
    dir.write("home/vorlandix/config", "remote.domain=http://cfg:cfgpw@" + hostAndPort() +
                                           "\nremote.project=proj\nremote.space=team\n");
    for (const char* target : {"ftp://u:S3cretPw@h.example/p/s", "git+https://u:S3cretPw@h.example/p/s",
                               "htps://u:S3cretPw@h.example/p/s", "https//u:S3cretPw@h.example/p/s",
                               "bob:pa/S3cretPw@other.example/proj/space", "https:u:S3cretPw@h.example/p/s"}) {
        SCOPED_TRACE(target);
        fake.clearRequests();
        const ProgramResult result = run({"push", kExamples + "gtest.xml", target}, throughProxy());
        EXPECT_EQ(result.status, 2) << result.out << result.err;
        EXPECT_NE(result.err.find("Unable to proceed. Invalid URL specified."), std::string::npos) << result.err;
        EXPECT_EQ(fake.requestLines(), std::vector<std::string>());
        expectSecretNowhere(kSecret, result);
    }
    // A scheme in capitals is the scheme: the push goes where it says, with its own credentials.
    for (const std::string scheme : {"HTTP", "Http"}) {
        fake.clearRequests();
        const ProgramResult result =
            run({"push", kExamples + "gtest.xml", scheme + "://own:pw@" + hostAndPort() + "/proj/team?add#nightly"});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        ASSERT_FALSE(fake.requests().empty());
        EXPECT_EQ(fake.requestLines().front(), "GET /api/projects/proj/spaces/team");
        for (const vxtest::RecordedRequest& request : fake.requests())
            EXPECT_EQ(vxtest::basicCredentials(request.header("Authorization")), "own:pw") << request.target;
    }
}

// Addresses among the entries (also a server address given before the files, a password
// holding '?', one long enough to be cut in the summary) and in the metadata and the
// repository reach messages, error comments and descriptions masked.
TEST_F(CredentialsStayHome, MessagesCommentsAndDescriptionsMaskAddresses) {
    dir.write("work/notes.txt", "build notes\n");
    std::string longPassword;
    for (int i = 0; i < 6; ++i) longPassword += kSecret;
    const std::vector<std::string> entries = {
        "https://bob:" + longPassword + "@h.example/" + std::string(60, 'r') + ".xml",
        "+https://u:S3cretPw@host/f.txt",
        "notes.txt{https://m:S3cretPw@h/}",
        kExamples + "gtest.xml{https://x:S3cretPw@h/src}",
        "bob:S3cretPw@h.example/proj/s",
        "//user:S3cretPw@h.example/x",
        "https://bob:pw?S3cretPw@h.example/p/s",
    };
    std::vector<std::string> arguments = {"push", "--verbose", "--repo", "svn:https://bob:pw?S3cretPw@127.0.0.1:1/svn"};
    arguments.insert(arguments.end(), entries.begin(), entries.end());
    arguments.push_back(spaceUrl());
    const ProgramResult result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    for (const char* line : {"Gathering \"svn:https://********@127.0.0.1:1/svn\" repo stats...",
                             "Error: non-existing result file \"https://********@host/f.txt\" specified!",
                             // a result entry without a scheme is a file name: only the run's secrets are masked
                             "Error: non-existing result file \"bob:********@h.example/proj/s\" specified!"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    vxtest::UploadedReport report;
    readUpload(report);
    EXPECT_THAT(report.errorComments,
                testing::Contains("Non-existing result file \"https://********@host/f.txt\" specified!"));
    EXPECT_THAT(report.errorComments, testing::Contains("Non-existing result file \"//********@h.example/x\" specified!"));
    expectSecretNowhere(kSecret, result);

    // The same push kept as a file.
    arguments.insert(arguments.begin() + 1, "--dry");
    const ProgramResult dry = run(arguments);
    ASSERT_EQ(dry.status, 0) << dry.out << dry.err;
    expectSecretNowhere(kSecret, dry);
}

TEST_F(CredentialsStayHome, BuildUrlReachesTheServerWithoutCredentials) {
    struct {
        const char* given;
        const char* sent;
    } cases[] = {
        {"https://BU:S3cretPw@ci.example/b/1", "https://ci.example/b/1"},
        {"https://bob:pw?S3cretPw@ci.example/job/1", "https://ci.example/job/1"},
        {"bob:S3cretPw@ci.example/job/1", "ci.example/job/1"},
    };
    ProgramResult result;
    std::optional<vxtest::RecordedRequest> created;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        fake.clearRequests();
        result = run({"push", "--build-url", c.given, kExamples + "gtest.xml", spaceUrl("?start#b1")});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        created = fake.findRequest("POST", "/api/spaces/12/result_sets");
        ASSERT_TRUE(created);
        EXPECT_EQ(boost::json::parse(created->body).at("build_url"), c.sent);
        expectSecretNowhere(kSecret, result);
    }

    // The build's address a CI service gave, as the configuration keeps it for the build.
    fake.clearRequests();
    dir.write("home/vorlandix/config", "remote.domain=http://" + vxtest::kServerLogin + hostAndPort() +
                                           "\nremote.project=proj\nremote.space=team\nci.build=7\n"
                                           "ci.url=https://jenkins:S3cretPw@ci.example/job/7/\n");
    result = run({"push", "?start"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    created = fake.findRequest("POST", "/api/spaces/12/result_sets");
    ASSERT_TRUE(created);
    EXPECT_EQ(boost::json::parse(created->body).at("build_url"), "https://ci.example/job/7/");
    vxtest::expectSecretNowhere(kSecret, result, fake, {tmp, work});  // the configuration keeps it
}

TEST_F(CredentialsStayHome, NetrcEntryServesOnlyItsOwnHostAndPort) {
    // The login name alone; a user id without an entry in the user database sends no header.
    const std::string login = vxtest::loginName();
    const std::string loginAlone = login.empty() ? "" : login + ":";
    struct {
        std::string name;
        std::string netrc;
        std::string sent;  // user:password of the Authorization header
    } cases[] = {
        {"host_only", "machine 127.0.0.1 login nu password S3cretPw\n", loginAlone},
        {"other_port", "machine " + std::string("127.0.0.1:1") + " login nu password S3cretPw\n", loginAlone},
        {"host_and_port", "machine 127.0.0.1 login nu password S3cretPw\nmachine " + hostAndPort() +
                              " login nu2 password np2\n", "nu2:np2"},
        {"default_entry", "default login nu password S3cretPw\n", loginAlone},
        // The password without a value must not take the next entry's.
        {"password_without_value", "machine " + hostAndPort() + " login nu password\nmachine other.example login "
                                   "carol password S3cretPw\n", "nu:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("home/.netrc", c.netrc);
        fs::permissions(home / ".netrc", fs::perms::owner_read | fs::perms::owner_write);
        fake.clearRequests();
        const ProgramResult result = run({"push", spaceUrl("?full", "")});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        ASSERT_FALSE(fake.requests().empty());
        for (const vxtest::RecordedRequest& request : fake.requests())
            EXPECT_EQ(vxtest::basicCredentials(request.header("Authorization")), c.sent) << request.target;
        vxtest::expectSecretNowhere(kSecret, result, fake, {tmp, work});  // the home folder holds .netrc
    }
}

// A .netrc that is a FIFO once held the push for ever: it is named, and the push goes on as without one.
TEST_F(CredentialsStayHome, NetrcThatIsAFifoIsNamedAndPassedOver) {
    ASSERT_EQ(::mkfifo((home / ".netrc").c_str(), 0600), 0);
    const ProgramResult result = run({"push", kExamples + "gtest.xml", spaceUrl("", "")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Warning: The .netrc file \"" + (home / ".netrc").string() +
                              "\" is not read: it is not a regular file.\n"),
              0u)
        << result.out;
    // A user id without an entry in the user database has no login name, and sends no header.
    const std::string login = vxtest::loginName();
    EXPECT_EQ(vxtest::basicCredentials(fake.lastRequest().header("Authorization")), login.empty() ? "" : login + ":");
}

// With a shared home, another user could point the push, and the token with it, at their host.
TEST_F(CredentialsStayHome, ConfigurationFileOthersMayWriteIsNotRead) {
    const fs::path file = dir.write("home/vorlandix/config", "remote.domain=http://other.example\n"
                                                             "remote.project=proj\nremote.space=team\n");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    std::vector<std::string> environment = throughProxy();
    environment.push_back("VORLANDIX_TOKEN=" + kSecret);
    const std::string warning = "Warning: The configuration file \"" + file.string() +
                                "\" is not read: every user may write to it.\n";

    const ProgramResult configured = run({"push", kExamples + "gtest.xml"}, environment);
    EXPECT_NE(configured.status, 0);
    EXPECT_EQ(configured.out.find(warning), 0u) << configured.out;
    EXPECT_EQ(fake.requestLines(), std::vector<std::string>());
    expectSecretNowhere(kSecret, configured);

    // The run goes on without the file's settings.
    const ProgramResult named = run({"push", kExamples + "gtest.xml", spaceUrl("", "")}, {"VORLANDIX_TOKEN=" + kSecret});
    ASSERT_EQ(named.status, 0) << named.out << named.err;
    EXPECT_EQ(named.out.find(warning), 0u) << named.out;
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team", "PUT /api/files",
                                                        "POST /api/spaces/12/result_sets"}));
    EXPECT_EQ(vxtest::readFile(file), "remote.domain=http://other.example\nremote.project=proj\nremote.space=team\n");
}

// libcurl quotes a proxy address it cannot read whole: its password shows neither in what is
// printed nor in an attachment's failure text that is stored and uploaded.
TEST_F(CredentialsStayHome, ProxyPasswordNeverShowsInLibcurlsMessages) {
    // Not 127.0.0.1, so that the attachment goes through the proxy while the push does not.
    const std::string attachment = "http://127.0.0.2:" + std::to_string(fake.port()) + "/att.txt";
    dir.write("work/attached.xml", "<reporter product_version=\"Vorlandix/2.20\" schema_version=\"1.0\">\n"
                                   "  <test_suite name=\"Unit\" type=\"auto\"><test_case name=\"c\" status=\"passed\">\n"
                                   "    <annotation name=\"log\" level=\"info\" file=\"" + attachment + "\"/>\n"
                                   "  </test_case></test_suite>\n</reporter>\n");
    for (const char* password : {"pa/S3cretPw", "pa#S3cretPw", "pa?S3cretPw", "pa S3cretPw"}) {
        SCOPED_TRACE(password);
        const std::string proxy = "http://pu:" + std::string(password) + "@" + hostAndPort();
        fake.clearRequests();
        ProgramResult result = run({"push", "attached.xml", spaceUrl()}, {"http_proxy=" + proxy, "no_proxy=127.0.0.1"});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        vxtest::UploadedReport report;
        readUpload(report);
        EXPECT_NE(vxtest::reportTree(report.root).find("Unsupported proxy syntax in 'http://********@127.0.0.1:"),
                  std::string::npos)
            << vxtest::reportTree(report.root);
        expectSecretNowhere(kSecret, result);

        // The space lookup through the proxy fails, and the reason is printed.
        fake.clearRequests();
        result = run({"push", "attached.xml", spaceUrl()}, {"http_proxy=" + proxy});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Unsupported proxy syntax in 'http://********@127.0.0.1:"), std::string::npos)
            << result.err;
        expectSecretNowhere(kSecret, result);
    }
}

// A server that echoes the credentials it refuses gets nothing of them printed, in none of the
// forms the client sent them in: the password, and a user name that is a token, go only into the
// Authorization header, where they were sent.
TEST_F(CredentialsStayHome, CredentialsEchoedByTheServerAreNotPrinted) {
    const std::string space = "/api/projects/proj/spaces/team";
    struct {
        const char* name;
        std::optional<Answer> answer;  // none: the request echoed
        std::string url;
        std::vector<std::string> env;
        std::string secret;
        const char* printed;
    } cases[] = {
        {"json_message", Answer::json(401, R"({"message":"wrong password S3cretPw for u"})"), spaceUrl("", "u:S3cretPw@"),
         {}, kSecret, "HTTP GET failed: [401] wrong password ******** for u"},
        {"text_body", Answer::withStatus(401, "denied: bot:S3cretPw\n", "text/plain"), spaceUrl("", ""),
         {"VORLANDIX_TOKEN=bot:S3cretPw"}, kSecret, "HTTP GET failed: [401] denied: bot:********"},
        {"token_as_user", std::nullopt, spaceUrl("", ""), {"VORLANDIX_TOKEN=tok_9f8e7d6c5b4a3210"},
         "tok_9f8e7d6c5b4a3210", "HTTP GET failed: [401] Unknown user ********: (********%3A) from \"Basic ********\""},
        {"url_user_alone", std::nullopt, spaceUrl("", "TOKENASUSER42@"), {}, "TOKENASUSER42",
         "HTTP GET failed: [401] Unknown user ********: (********%3A) from \"Basic ********\""},
        {"basic_header", std::nullopt, spaceUrl("", "bob:URLPASS77@"), {}, "URLPASS77",
         "HTTP GET failed: [401] Unknown user ******** (********) from \"Basic ********\""},
        {"short_password", std::nullopt, spaceUrl("", "bob:abc@"), {}, "abc",
         "HTTP GET failed: [401] Unknown user ******** (********) from \"Basic ********\""},
        {"escaped_password", std::nullopt, spaceUrl("", ""), {"VORLANDIX_TOKEN=bot:Pa ss/7f?x"}, "Pa ss/7f?x",
         "HTTP GET failed: [401] Unknown user bot:******** (bot%3A********) from \"Basic ********\""},
        // A Latin-1 byte goes out as UTF-8 and comes back so, or as it was given; either way the
        // answer is masked before its encoding is repaired. Looked for by its ASCII end.
        {"latin1_token_echoed", std::nullopt, spaceUrl("", ""), {"VORLANDIX_TOKEN=build:S3cr\xe9tKq7Zx"}, "tKq7Zx",
         "HTTP GET failed: [401] Unknown user build:******** (build%3A********) from \"Basic ********\""},
        {"latin1_token_as_given", Answer::withStatus(401, "invalid token S3cr\xe9tKq7Zx\n", "text/plain"), spaceUrl("", ""),
         {"VORLANDIX_TOKEN=build:S3cr\xe9tKq7Zx"}, "tKq7Zx", "HTTP GET failed: [401] invalid token ********\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer) fake.on("GET", space, *c.answer);
        else fake.on("GET", space, [](const vxtest::RecordedRequest& request) { return Answer::echo(401, request); });
        fake.clearRequests();
        const ProgramResult result = run({"push", kExamples + "gtest.xml", c.url}, c.env);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.printed), std::string::npos) << result.err;
        EXPECT_THAT(vxtest::placesHoldingSecret(c.secret, result, fake, {home, tmp, work}),
                    testing::ElementsAre("GET " + space + " header Authorization"));
    }
}

// Each word given is one address reading: a password holding a blank is masked whole in the
// recorded command line, in the messages and comments that quote the word, and in what the
// server is sent.
TEST_F(CredentialsStayHome, PasswordWithABlankIsMaskedWhole) {
    const std::string password = "Kxq7 Wvz9";
    // By a short name: the recorded command line shortens a long one, wherever the checkout lies.
    dir.write("work/gtest.xml", vxtest::readFile(kExamples + "gtest.xml"));
    std::vector<std::string> arguments = {"push",
                                          "--repo",
                                          "git:https://bob:" + password + "@h.example/r.git",
                                          "--build-url",
                                          "https://ci:" + password + "@ci.example/b/1",
                                          "gtest.xml",
                                          "+https://bob:" + password + "@h.example/f.txt",
                                          spaceUrl("?start#b1")};
    const ProgramResult result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    for (const char* line : {"Gathering \"git:https://********@h.example/r.git\" repo stats...",
                             "Error: non-existing result file \"https://********@h.example/f.txt\" specified!"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    vxtest::UploadedReport report;
    readUpload(report);
    const std::string tree = vxtest::reportTree(report.root);
    for (const char* recorded : {"\"+https://********@h.example/f.txt\"", "--repo=\"git:https://********@h.example/r.git\"",
                                 "--build-url=\"https://********@ci.example/b/1\""})
        EXPECT_NE(tree.find(recorded), std::string::npos) << recorded << "\n" << tree;
    EXPECT_THAT(report.errorComments,
                testing::Contains("Non-existing result file \"https://********@h.example/f.txt\" specified!"));
    for (const char* piece : {"Kxq7", "Wvz9"}) expectSecretNowhere(piece, result);

    // The same push kept as a file.
    arguments.insert(arguments.begin() + 1, "--dry");
    const ProgramResult dry = run(arguments);
    ASSERT_EQ(dry.status, 0) << dry.out << dry.err;
    for (const char* piece : {"Kxq7", "Wvz9"}) expectSecretNowhere(piece, dry);
}

// An svn repository address is a server word, like the push target: given without its scheme,
// it reaches svn as an address with its user and password, and shows masked in the messages,
// the error comment and the recorded command line.
TEST_F(CredentialsStayHome, SvnRepositoryAddressWithoutSchemeIsMasked) {
    dir.write("work/gtest.xml", vxtest::readFile(kExamples + "gtest.xml"));
    const ProgramResult result = run({"push", "--repo", "svn:sv:S3cretPw@127.0.0.1:1/repo", "gtest.xml", spaceUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    for (const char* line : {"Gathering \"svn:********@127.0.0.1:1/repo\" repo stats...",
                             "Error: failed gathering 'svn:********@127.0.0.1:1/repo' repo stats! "})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    vxtest::UploadedReport report;
    readUpload(report);
    const std::string tree = vxtest::reportTree(report.root);
    EXPECT_NE(tree.find("--repo=\"svn:********@127.0.0.1:1/repo\""), std::string::npos) << tree;
    EXPECT_THAT(report.errorComments,
                testing::Contains(testing::StartsWith("Failed gathering 'svn:********@127.0.0.1:1/repo' repo stats! ")));
    expectSecretNowhere(kSecret, result);
}

// While a push waits for the server, every user of the machine may read its command line: the
// passwords and tokens in it show as '*', and the push sends what was given all the same.
TEST_F(CredentialsStayHome, CommandLineShowsNoSecretWhileThePushRuns) {
    fake.on("GET", "/api/projects/proj/spaces/team", Answer::stall());
    const std::vector<std::string> arguments = {"push",
                                                "--build-url=https://ci:BuildPw42@ci.example/b/1",
                                                "--repo=svn:sv:RepoPw64@127.0.0.1:1/repo",
                                                "VORLANDIX_TOKEN=TokenOnly77",
                                                kExamples + "gtest.xml",
                                                "http://alice:ArgvSecret5@" + hostAndPort() + "/proj/team"};
    vxtest::StartedProgram push = startIn(VX_CLIENT_BINARY, arguments);
    ASSERT_TRUE(push.runningWhen([&] { return fake.requestCount() > 0; }));
    const std::string commandLine = vxtest::runningCommandLine(push.pid());
    fake.releaseStalls();
    const ProgramResult result = push.wait();
    EXPECT_NE(commandLine.find("http://alice:***********@127.0.0.1:"), std::string::npos) << commandLine;
    EXPECT_NE(commandLine.find(" VORLANDIX_TOKEN=*********** "), std::string::npos) << commandLine;
    EXPECT_NE(commandLine.find(" --repo=svn:sv:********@127.0.0.1:1/repo "), std::string::npos) << commandLine;
    EXPECT_EQ(vxtest::basicCredentials(fake.lastRequest().header("Authorization")), "alice:ArgvSecret5");
    for (const char* secret : {"BuildPw42", "TokenOnly77", "RepoPw64"})
        vxtest::expectSecretNowhere(secret, result, fake, {home, tmp, work}, commandLine);
    EXPECT_THAT(vxtest::placesHoldingSecret("ArgvSecret5", result, fake, {home, tmp, work}, commandLine),
                testing::ElementsAre("GET /api/projects/proj/spaces/team header Authorization"));
}

// Masking what is no secret is a fault like a leak. A user name beside a password is a name
// (an ordinary word such as "build"), and a result entry without a scheme is a file name or
// pattern: both show whole in the messages and in the recorded command line, while the password
// goes nowhere but to the server.
TEST_F(CredentialsStayHome, OrdinaryUserNamesAndFileNamesAreShownWhole) {
    enum class Source { token, url, netrc };
    struct {
        const char* user;
        const char* password;
        Source source;
    } cases[] = {
        {"build", "Zq8xR4tW2mPcLk7V", Source::token},
        {"test", "Wq3rT8yZ5uP1Hs6N", Source::url},
        {"ci", "Hv6nB2mX9cL4Df3J", Source::netrc},
    };
    const std::string atFile = "logs/run-2024-01-01T10:00:00@ci-host.xml";
    fs::create_directories(work / "logs");
    fs::copy_file(kExamples + "gtest.xml", work / atFile);
    for (const auto& c : cases) {
        const std::string user = c.user;
        SCOPED_TRACE(user);
        fs::create_directories(work / user / "test-results");
        fs::copy_file(kExamples + "gtest.xml", work / user / "test-results/unit-tests.xml",
                      fs::copy_options::overwrite_existing);
        fs::remove(home / ".netrc");
        std::vector<std::string> env;
        std::string credentials;
        if (c.source == Source::token) env.push_back("VORLANDIX_TOKEN=" + user + ":" + c.password);
        if (c.source == Source::url) credentials = user + ":" + c.password + "@";
        if (c.source == Source::netrc) {
            dir.write("home/.netrc", "machine " + hostAndPort() + " login " + user + " password " + c.password + "\n");
            fs::permissions(home / ".netrc", fs::perms::owner_read | fs::perms::owner_write);
        }
        const std::string name = user + "-nightly-2024-01-01T10:00:00";
        fake.clearRequests();
        const ProgramResult result = run({"push", "--verbose", user + "/test-results/*.xml", "missing@firefox.xml", atFile,
                                          spaceUrl("?full#" + name, credentials)},
                                         env);
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(vxtest::basicCredentials(fake.lastRequest().header("Authorization")), user + ":" + c.password);
        for (const std::string& line : {"/" + user + "/test-results/unit-tests.xml\n", "/" + atFile + "\n",
                                        std::string("Error: non-existing result file \"missing@firefox.xml\" specified!\n")})
            EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
        EXPECT_EQ(result.out.find(kMask), std::string::npos) << result.out;

        vxtest::UploadedReport report;
        readUpload(report);
        const std::string summary = "push \"" + user + "/test-results/*.xml\" \"missing@firefox.xml\" \"" + atFile +
                                    "\" ?full#" + name;
        const std::string tree = vxtest::reportTree(report.root);
        EXPECT_NE(tree.find(summary), std::string::npos) << summary << "\n" << tree;
        EXPECT_EQ(tree.find(kMask), std::string::npos) << tree;
        EXPECT_THAT(report.errorComments, testing::ElementsAre("Non-existing result file \"missing@firefox.xml\" specified!"));
        const std::optional<vxtest::RecordedRequest> created = fake.findRequest("POST", "/api/spaces/12/result_sets");
        ASSERT_TRUE(created);
        EXPECT_EQ(boost::json::parse(created->body).at("name"), name.c_str());
        for (const std::string& place : vxtest::placesHoldingSecret(c.password, result, fake, {tmp, work}))
            EXPECT_THAT(place, testing::EndsWith(" header Authorization"));
    }
}

// A server may echo the credentials it refuses in any spelling: with the line break a token read
// from a mounted file ends in, trimmed or not, or inside a JSON error answer without a "message",
// escaped as JSON allows. None of them is printed.
TEST_F(CredentialsStayHome, EchoedCredentialsInEverySpellingAreNotPrinted) {
    const std::string space = "/api/projects/proj/spaces/team";
    // Every other character of the password as "\u00XX", and '/' as "\/".
    const auto escaped = [](const std::string& text) {
        std::string json;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned char>(text[i]));
            json += text[i] == '/' ? std::string("\\/") : i % 2 ? std::string(hex) : std::string(1, text[i]);
        }
        return json;
    };
    const auto password = [](const vxtest::RecordedRequest& request) {
        const std::string credentials = vxtest::basicCredentials(request.header("Authorization"));
        return credentials.substr(credentials.find(':') + 1);
    };
    const auto user = [](const vxtest::RecordedRequest& request) {
        const std::string credentials = vxtest::basicCredentials(request.header("Authorization"));
        return credentials.substr(0, credentials.find(':'));
    };
    struct {
        const char* name;
        std::string token;
        std::string secret;
        vxtest::Handler answer;
        std::string printed;
    } cases[] = {
        {"token_with_line_break_at_the_end", "Tok3nSecret99Xq\n", "Tok3nSecret99Xq",
         [&](const vxtest::RecordedRequest& request) {
             return Answer::withStatus(401, "invalid token " + user(request), "text/plain");
         },
         "HTTP GET failed: [401] invalid token ********\n"},
        {"token_trimmed_by_the_server", "Tok3nSecret99Xq\n", "Tok3nSecret99Xq",
         [&](const vxtest::RecordedRequest& request) {
             std::string token = user(request);
             token.pop_back();
             return Answer::json(401, "{\"error\":\"token " + token + " refused\"}");
         },
         "HTTP GET failed: [401] {\"error\":\"token ******** refused\"}\n"},
        {"json_escaped_password", "ci-bot:wJalr/K7MDeNg9Qz/bPx", "wJalr/K7MDeNg9Qz/bPx",
         [&](const vxtest::RecordedRequest& request) {
             return Answer::json(401, "{\"error\":\"invalid token " + escaped(password(request)) + "\",\"code\":7}");
         },
         "HTTP GET failed: [401] {\"error\":\"invalid token ********\",\"code\":7}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.on("GET", space, c.answer);
        fake.clearRequests();
        const ProgramResult result = run({"push", kExamples + "gtest.xml", spaceUrl("", "")}, {"VORLANDIX_TOKEN=" + c.token});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.printed), std::string::npos) << result.err;
        for (const std::string& piece : {c.secret.substr(0, 5), c.secret.substr(c.secret.size() - 5)})
            EXPECT_EQ(result.err.find(piece), std::string::npos) << piece << "\n" << result.err;
        EXPECT_THAT(vxtest::placesHoldingSecret(c.secret, result, fake, {home, tmp, work}),
                    testing::ElementsAre("GET " + space + " header Authorization"));
    }
}

TEST_F(CredentialsStayHome, DotNamesAreRefusedBeforeTheyReachAPath) {
    struct {
        std::string url;
        std::vector<std::string> requests;  // what is sent before the refusal
        std::string message;
    } cases[] = {
        {spaceUrl("?add#.."), {"GET /api/projects/proj/spaces/team"}, "The result set name \"..\" cannot be used"},
        {spaceUrl("?finish#./x"), {"GET /api/projects/proj/spaces/team"}, "The result set name \".\" cannot be used"},
        {spaceUrl("?add#%2e%2E"), {"GET /api/projects/proj/spaces/team"}, "The result set name \"%2e%2E\" cannot be used"},
        {"http://" + vxtest::kServerLogin + hostAndPort() + "/../team", {}, "The project name \"..\" cannot be used"},
        {"http://" + vxtest::kServerLogin + hostAndPort() + "/proj/.", {}, "The space name \".\" cannot be used"},
        // A piece between slashes, escaped slashes or escapes that a second decoding completes.
        {spaceUrl("?add#..%2F..%2Fx"), {"GET /api/projects/proj/spaces/team"},
         "The result set name \"..%2F..%2Fx\" cannot be used"},
        {spaceUrl("?add#%252E%252E"), {"GET /api/projects/proj/spaces/team"},
         "The result set name \"%252E%252E\" cannot be used"},
        {"http://" + vxtest::kServerLogin + hostAndPort() + "/proj/../team", {}, "The space name \"../team\" cannot be used"},
        {"http://" + vxtest::kServerLogin + hostAndPort() + "/proj/team/%2e%2e", {}, "The space name \"team/%2e%2e\" cannot be used"},
        {"http://" + vxtest::kServerLogin + hostAndPort() + "/pr%2F..%2F..%2Fx/team", {}, "The project name \"pr%2F..%2F..%2Fx\" cannot be used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        fake.clearRequests();
        const ProgramResult result = run({"push", kExamples + "gtest.xml", c.url});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(fake.requestLines(), c.requests);
    }
    // Dots inside a name, or a name of three dots, are names like any other; the folder path after
    // the result set's name goes in the body, never into a request path.
    fake.on("GET", "/api/projects/proj/spaces/.../a..b", Answer::json(200, R"({"id":12})"));
    fake.clearRequests();
    const ProgramResult result =
        run({"push", kExamples + "gtest.xml", "http://" + vxtest::kServerLogin + hostAndPort() + "/proj/.../a..b?add#a.b/..%2F.x"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/...%2Fa..b",
                                                        "GET /api/spaces/12/result_sets/a.b", "PUT /api/files",
                                                        "PUT /api/spaces/12/result_sets/55"}));
    const std::optional<vxtest::RecordedRequest> updated = fake.findRequest("PUT", "/api/spaces/12/result_sets/55");
    ASSERT_TRUE(updated);
    EXPECT_EQ(boost::json::parse(updated->body).at("data").at("path"), "/..%2F.x");
}

}  // namespace
