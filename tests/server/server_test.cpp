#include "server/server.h"

#include "support/fake_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "system/error.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using zol::Server;

using vxtest::Answer;

class ServerApi : public testing::Test {
protected:
    vxtest::ScopedEnv env;
    vxtest::FakeServer fake;
    vxtest::TempDir dir;
    std::unique_ptr<Server> server;

    void SetUp() override {
        env.withoutProxies();
        server = std::make_unique<Server>(fake.url(), "alice", "s3cret", "Vorlandix/2.20");
    }

    // The message of the zol::ErrorBase the call throws, or "" when it throws none.
    template <class Call>
    static std::string failure(Call call) {
        try {
            call();
        } catch (const zol::ErrorBase& error) {
            return error.what();
        }
        return "";
    }
};

TEST_F(ServerApi, GetJsonAcceptsJsonContentTypesOnly) {
    fake.on("GET", "/api/a", Answer::withStatus(200, R"({"id":1})", "application/json; charset=utf-8"));
    fake.on("GET", "/api/b", Answer::withStatus(200, "<html/>", "text/html"));
    EXPECT_EQ(server->getJSON("/api/a", {{"ci_build", "7 a"}}), R"({"id":1})");
    const vxtest::RecordedRequest request = fake.lastRequest();
    EXPECT_EQ(request.queryValue("ci_build"), "7 a");
    EXPECT_EQ(request.header("User-Agent"), "Vorlandix/2.20");
    EXPECT_EQ(request.header("Authorization"), "Basic YWxpY2U6czNjcmV0");
    EXPECT_EQ(failure([&] { server->getJSON("/api/b", {}); }), "Invalid server response.");
}

TEST_F(ServerApi, FailedStatusesCarryTheServersMessage) {
    struct StatusCase {
        Answer answer;
        const char* expected;
    };
    const StatusCase cases[] = {
        {Answer::json(401, R"({"message":"Bad token"})"), "HTTP GET failed: [401] Bad token"},
        {Answer::withStatus(401), "HTTP GET failed: [401] The client request contains bad syntax or cannot be fulfilled."},
        {Answer::json(404, R"({"error":"nope"})"), R"(HTTP GET failed: [404] {"error":"nope"})"},
        {Answer::withStatus(404, "No such space\n", "text/plain"), "HTTP GET failed: [404] No such space"},
        {Answer::withStatus(503), "HTTP GET failed: [503] The server failed to fulfil an apparently valid request."},
    };
    for (const StatusCase& c : cases) {
        fake.on("GET", "/api/x", c.answer);
        EXPECT_EQ(failure([&] { server->getJSON("/api/x", {}); }), c.expected);
    }
}

// A server's error page is read only as far as it is shown: a large one gives the message its
// start gives. A success answer past the API's bound is an error saying how large it was.
TEST_F(ServerApi, LargeAnswersAreReadOnlyAsFarAsTheyServe) {
    std::string page = "<html><body>Bad gateway: the upstream server did not answer";
    while (page.size() < 8 * zol::HTTPClient::kMaxErrorAnswerBytes) page += " <p>" + std::to_string(page.size()) + "</p>";
    fake.on("GET", "/api/x", Answer::withStatus(502, page.substr(0, zol::HTTPClient::kMaxErrorAnswerBytes), "text/html"));
    const std::string shown = failure([&] { server->getJSON("/api/x", {}); });
    EXPECT_EQ(shown.substr(0, 40), "HTTP GET failed: [502] <html><body>Bad g");
    fake.on("GET", "/api/x", Answer::withStatus(502, page, "text/html"));
    EXPECT_EQ(failure([&] { server->getJSON("/api/x", {}); }), shown);

    std::string large = R"({"id":"7","padding":")";
    large += std::string(Server::kMaxAnswerBytes, 'p') + "\"}";
    fake.on("GET", "/api/x", Answer::json(200, large));
    EXPECT_EQ(failure([&] { server->getJSON("/api/x", {}); }),
              "Invalid server response - answer of " + std::to_string(large.size()) + " bytes, more than the " +
                  std::to_string(Server::kMaxAnswerBytes) + " expected.");
}

TEST_F(ServerApi, UploadFileSendsTheBytesAsXml) {
    const std::string report = "<?xml version=\"1.0\"?>\n<report>\xC3\xA9</report>\n";
    const auto path = dir.write("vorlandix.result-1.xml", report);
    fake.on("PUT", "/api/files", Answer::json(201, "{\"id\": 42}\n"));
    EXPECT_EQ(server->uploadFile(path.string()), "42");
    const vxtest::RecordedRequest request = fake.lastRequest();
    EXPECT_EQ(request.body, report);
    EXPECT_EQ(request.header("Content-Type"), "text/xml");
    EXPECT_EQ(request.header("Content-Name"), "vorlandix.result-1.xml");
    EXPECT_EQ(request.header("Transfer-Encoding"), "chunked");
}

TEST_F(ServerApi, UploadFileFailures) {
    const auto path = dir.write("r.xml", "<r/>");
    fake.on("PUT", "/api/files", Answer::json(201, R"({"name":"r.xml"})"));
    EXPECT_EQ(failure([&] { server->uploadFile(path.string()); }), "Invalid server response - empty File ID returned.");
    fake.on("PUT", "/api/files", Answer::withStatus(201, "42", "text/plain"));
    EXPECT_EQ(failure([&] { server->uploadFile(path.string()); }), "Invalid server response.");
    fake.on("PUT", "/api/files", Answer::withStatus(500));
    EXPECT_EQ(failure([&] { server->uploadFile(path.string()); }),
              "HTTP PUT failed: [500] The server failed to fulfil an apparently valid request.");
    const std::string missing = (dir.path() / "100%-missing.xml").string();
    EXPECT_EQ(failure([&] { server->uploadFile(missing); }), "Enable to open \"" + missing + "\" file for reading.");
}

TEST_F(ServerApi, CreateResultSetPostsItsJson) {
    fake.on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99,"space":{"id":12}})"));
    zol::ResultSetFacts facts;
    facts.commitId = "abc";
    EXPECT_EQ(server->createResultSet("12", "nightly", "desc", facts, {"/unit", "42"}, true), "99");
    const vxtest::RecordedRequest request = fake.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=UTF-8");
    const boost::json::value body = boost::json::parse(request.body);
    EXPECT_EQ(body, boost::json::parse(
                        R"({"name":"nightly","description":"desc","commit_id":"abc","data":{"path":"/unit","file_id":42},"complete":1})"));
}

TEST_F(ServerApi, CreateResultSetFailures) {
    fake.on("POST", "/api/spaces/12/result_sets", Answer::json(200, R"({"message":"Use 201"})"));
    EXPECT_EQ(failure([&] { server->createResultSet("12", "n", "", {}, {}, false); }), "HTTP POST failed: [200] Use 201");
    fake.on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"name":"n"})"));
    EXPECT_EQ(failure([&] { server->createResultSet("12", "n", "", {}, {}, false); }),
              "Invalid server response - empty Result Set ID returned.");
}

TEST_F(ServerApi, UpdateResultSetExpects205) {
    fake.on("PUT", "/api/spaces/12/result_sets/99", Answer::withStatus(205));
    server->updateResultSet("12", "99", "", {}, {"", "43"}, false);
    EXPECT_EQ(boost::json::parse(fake.lastRequest().body), boost::json::parse(R"({"data":{"path":"","file_id":43},"complete":0})"));
    for (int status : {200, 204}) {
        fake.on("PUT", "/api/spaces/12/result_sets/99", Answer::withStatus(status));
        EXPECT_EQ(failure([&] { server->updateResultSet("12", "99", "", {}, {}, true); }),
                  "HTTP PUT failed: [" + std::to_string(status) + "] ");
    }
}

TEST_F(ServerApi, PathsEscapeEachPieceWhole) {
    EXPECT_EQ(spaceApiPath(*server, "my proj", "team/unit"), "/api/projects/my%20proj/spaces/team%2Funit");
    EXPECT_EQ(spaceApiPath(*server, "p", "100%"), "/api/projects/p/spaces/100%");
    EXPECT_EQ(resultSetApiPath(*server, "12", "build.7 #2"), "/api/spaces/12/result_sets/build.7%20%232");
    fake.on("GET", "/api/spaces/12/result_sets/*", Answer::json(200, R"({"id":5,"commit_id":"c0ffee"})"));
    EXPECT_EQ(resultSetIdByName(*server, "12", "night/ly"), "5");
    EXPECT_EQ(fake.lastRequest().target, "/api/spaces/12/result_sets/night%2Fly");
    EXPECT_EQ(resultSetCommitId(*server, "12", "5"), "c0ffee");
}

// A dot segment would be folded away on the way and name another resource: refused, not sent.
// A piece between slashes counts, also a slash or dot escaped once or more: a proxy or server
// that decodes the path, even twice, reads "%2F" as '/' and "%252E" as '.'.
TEST_F(ServerApi, DotNamesAreRefusedBeforeAnyRequest) {
    const char* const refused[] = {
        ".", "..", "%2e", "%2E%2e", ".%2E",                        // the whole name
        "./x", "../s", "s/..", "a/./b", "s/%2e%2e", "a//..",       // a piece between slashes
        "..%2F..%2Fx", "x%2f.", "%2F..", "a%2F%2E%2Fb",            // a piece between escaped slashes
        "%252E%252e", "%25252E", "x%252F..", "%2%45", "%%32%45.",  // escapes that further decodings complete
    };
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure([&] { spaceApiPath(*server, name, "s"); }),
                  "The project name \"" + std::string(name) + "\" cannot be used: the server would read it as a step in its path.");
        EXPECT_NE(failure([&] { spaceApiPath(*server, "p", name); }), "");
        EXPECT_NE(failure([&] { resultSetIdByName(*server, "12", name); }), "");
    }
    EXPECT_EQ(fake.requestCount(), 0u);
    EXPECT_EQ(spaceApiPath(*server, "...", ".x"), "/api/projects/.../spaces/.x");
    EXPECT_EQ(spaceApiPath(*server, "a..b", "x/.../a.b"), "/api/projects/a..b/spaces/x%2F...%2Fa.b");
    EXPECT_EQ(resultSetApiPath(*server, "12", "a.."), "/api/spaces/12/result_sets/a..");
    EXPECT_EQ(resultSetApiPath(*server, "12", "%2E%2E%2E/%25"), "/api/spaces/12/result_sets/%2E%2E%2E%2F%25");
    EXPECT_EQ(resultSetApiPath(*server, "12", "100%/%2"), "/api/spaces/12/result_sets/100%%2F%2");
}

TEST_F(ServerApi, BuildUrlIsSentWithoutCredentials) {
    fake.on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99})"));
    fake.on("PUT", "/api/spaces/12/result_sets/99", Answer::withStatus(205));
    zol::ResultSetFacts facts;
    facts.buildUrl = "https://bu:bp@ss@ci.example/b/1?x=a@b";
    server->createResultSet("12", "n", "", facts, {}, true);
    EXPECT_EQ(boost::json::parse(fake.lastRequest().body).at("build_url"), "https://ci.example/b/1?x=a@b");
    server->updateResultSet("12", "99", "", facts, {}, true);
    EXPECT_EQ(boost::json::parse(fake.lastRequest().body).at("build_url"), "https://ci.example/b/1?x=a@b");
}

TEST_F(ServerApi, NoUserAndNoPasswordSendNoCredentials) {
    vxtest::TempDir home;
    home.write(".netrc", "machine 127.0.0.1 login n password np\n");
    env.set("HOME", home.path().string());
    fake.on("GET", "/api/a", Answer::json(200, R"({"id":1})"));
    Server anonymous(fake.url(), "", "", "Vorlandix/2.20");
    anonymous.getJSON("/api/a", {});
    EXPECT_FALSE(fake.lastRequest().hasHeader("Authorization"));
}

TEST(ServerConnection, RefusedConnectionIsATransportError) {
    vxtest::ScopedEnv env;
    env.withoutProxies();
    int port;
    {
        vxtest::FakeServer gone;
        port = gone.port();
    }
    Server server("http://127.0.0.1:" + std::to_string(port), "", "", "Vorlandix/2.20");
    try {
        server.getJSON("/api/x", {});
        FAIL() << "no error";
    } catch (const zol::ErrorBase& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Failed performing request: [7]", 0), 0u) << error.what();
    }
}

}  // namespace
