// The HTTP transport against the fake server: statuses, redirects, credentials, uploads, TLS,
// stalls and proxies.
#include "net/http_client.h"

#include "support/fake_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include "system/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

using testing::HasSubstr;
using testing::Not;
using vxtest::Answer;
using vxtest::FakeServer;
using vxtest::RecordedRequest;
using zol::HTTPClient;

struct Result {
    std::int64_t status = 0;
    std::string body;
    std::string contentType;
};

Result get(HTTPClient& client, const std::string& path, const std::map<std::string, std::string>& query = {}) {
    Result r;
    std::ostringstream out;
    r.status = client.get(path, query, r.contentType, out, -1);
    r.body = out.str();
    return r;
}

Result send(HTTPClient& client, const std::string& path, std::istream& input, int method,
            const std::string& contentType = "text/xml", const std::string& contentName = "") {
    Result r;
    std::ostringstream out;
    r.status = client.send(path, input, contentType, contentName, r.contentType, out, method, -1);
    r.body = out.str();
    return r;
}

std::string errorOf(const std::function<void()>& request) {
    try {
        request();
    } catch (const zol::ErrorBase& e) {
        return e.what();
    }
    ADD_FAILURE() << "the request did not fail";
    return {};
}

class HttpClientTest : public testing::Test {
protected:
    vxtest::ScopedEnv env_;
    FakeServer server_;

    HttpClientTest() { env_.withoutProxies(); }
};

TEST_F(HttpClientTest, SendsUserAgentPathAndQuery) {
    server_.on("GET", "*", Answer::withStatus(200, "ok", "text/plain"));
    HTTPClient defaultAgent(server_.url(), "", "", -1);
    const Result r = get(defaultAgent, "/api/projects/p%2Fq/spaces/s", {{"b", "2"}, {"a", "x y"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "ok");
    EXPECT_EQ(r.contentType, "text/plain");
    const RecordedRequest request = server_.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api/projects/p%2Fq/spaces/s?a=x%20y&b=2");
    EXPECT_EQ(request.header("User-Agent"), "Vorlandix/1");
    EXPECT_FALSE(request.hasHeader("Authorization"));

    HTTPClient namedAgent(server_.url(), "Vorlandix/2.20", "", -1);
    get(namedAgent, "/a b");
    EXPECT_EQ(server_.lastRequest().target, "/a%20b");
    EXPECT_EQ(server_.lastRequest().header("User-Agent"), "Vorlandix/2.20");
}

struct StatusCase {
    int status;
    std::string body;
    std::string expected;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.status << " with body '" << c.body << "'"; }

class HttpStatusTest : public HttpClientTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(HttpStatusTest, ReturnsStatusAndExplainsBodilessErrors) {
    const StatusCase& c = GetParam();
    server_.on("GET", "/status", Answer::withStatus(c.status, c.body, c.body.empty() ? "" : "application/json"));
    HTTPClient client(server_.url(), "", "", -1);
    const Result r = get(client, "/status");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.expected);
}

const std::string kClientText = "The client request contains bad syntax or cannot be fulfilled.";
const std::string kServerText = "The server failed to fulfil an apparently valid request.";

INSTANTIATE_TEST_SUITE_P(
    Families, HttpStatusTest,
    testing::Values(StatusCase{200, R"({"id":"1"})", R"({"id":"1"})"}, StatusCase{201, "", ""},
                    StatusCase{205, "", ""}, StatusCase{304, "", ""}, StatusCase{300, "choices", ""},
                    StatusCase{404, "", kClientText}, StatusCase{401, "x", "x" + kClientText},
                    StatusCase{404, R"({"error":"no such space"})", R"({"error":"no such space"})"},
                    StatusCase{503, "", kServerText}, StatusCase{500, R"({"e":1})", R"({"e":1})"}));

TEST_F(HttpClientTest, AnswerWithoutContentTypeEmptiesIt) {
    server_.on("GET", "/bare", Answer::withStatus(204));
    HTTPClient client(server_.url(), "", "", -1);
    std::string contentType = "stale";
    std::ostringstream out;
    EXPECT_EQ(client.get("/bare", {}, contentType, out, -1), 204);
    EXPECT_EQ(contentType, "");
}

// An answer that is no success is kept only up to its bound, whatever its size; a success is
// kept whole unless the client was given a bound for it, past which it is an error.
TEST_F(HttpClientTest, AnswersAreKeptUpToTheirBounds) {
    const std::size_t bound = HTTPClient::kMaxErrorAnswerBytes;
    std::string page = "<html>proxy error</html>";
    while (page.size() < 4 * bound) page += "<p>filler " + std::to_string(page.size()) + "</p>\n";
    for (const int status : {404, 500, 502}) {
        server_.on("GET", "/page", Answer::withStatus(status, page, "text/html"));
        HTTPClient client(server_.url(), "", "", -1);
        const Result r = get(client, "/page");
        EXPECT_EQ(r.status, status);
        EXPECT_TRUE(r.body == page.substr(0, bound)) << status << ": " << r.body.size() << " bytes kept";
    }

    server_.on("GET", "/page", Answer::withStatus(200, page, "text/html"));
    HTTPClient unbounded(server_.url(), "", "", -1);
    EXPECT_TRUE(get(unbounded, "/page").body == page);
    HTTPClient bounded(server_.url(), "", "", -1);
    bounded.setSuccessAnswerLimit(static_cast<std::int64_t>(page.size()));
    EXPECT_TRUE(get(bounded, "/page").body == page);
    bounded.setSuccessAnswerLimit(static_cast<std::int64_t>(page.size()) - 1);
    EXPECT_EQ(errorOf([&] { get(bounded, "/page"); }),
              "Invalid server response - answer of " + std::to_string(page.size()) + " bytes, more than the " +
                  std::to_string(page.size() - 1) + " expected.");
    // The bound of a success is no bound of an error answer.
    server_.on("GET", "/page", Answer::withStatus(500, page, "text/html"));
    bounded.setSuccessAnswerLimit(10);
    EXPECT_EQ(get(bounded, "/page").body.size(), bound);
}

struct RedirectCase {
    int status;
    bool keepsMethodAndBody;
};

void PrintTo(const RedirectCase& c, std::ostream* out) {
    *out << c.status << (c.keepsMethodAndBody ? " keeps method and body" : " turns into GET");
}

class HttpRedirectTest : public HttpClientTest, public testing::WithParamInterface<RedirectCase> {};

TEST_P(HttpRedirectTest, FollowsWithTheRightMethodAndKeepsOnlyTheFinalBody) {
    const RedirectCase& c = GetParam();
    server_.on("*", "/from", [&](const RecordedRequest&) {
        Answer a = Answer::redirect(c.status, "/to");
        a.body = std::string(50, 'r');  // a redirect body must never reach the caller
        return a;
    });
    server_.on("*", "/to", Answer::withStatus(201, R"({"id":"20-bytes-long"})", "application/json"));
    HTTPClient client(server_.url(), "", "user:secret", -1);

    for (int method : {HTTPClient::kPost, HTTPClient::kPut}) {
        server_.clearRequests();
        std::istringstream body("<report>whole body</report>");
        const Result r = send(client, "/from", body, method, "text/xml", "report.xml");
        EXPECT_EQ(r.status, 201);
        EXPECT_EQ(r.body, R"({"id":"20-bytes-long"})");
        EXPECT_EQ(r.contentType, "application/json");

        const std::vector<RecordedRequest> requests = server_.requests();
        ASSERT_EQ(requests.size(), 2u);
        const std::string sentMethod = method == HTTPClient::kPost ? "POST" : "PUT";
        EXPECT_EQ(requests[0].method, sentMethod);
        EXPECT_EQ(requests[0].body, "<report>whole body</report>");
        const RecordedRequest& second = requests[1];
        EXPECT_EQ(second.path, "/to");
        EXPECT_EQ(second.header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");  // same server
        if (c.keepsMethodAndBody) {
            EXPECT_EQ(second.method, sentMethod);
            EXPECT_EQ(second.body, "<report>whole body</report>");
            EXPECT_EQ(second.header("Content-Name"), "report.xml");
        } else {
            EXPECT_EQ(second.method, "GET");
            EXPECT_EQ(second.body, "");
            EXPECT_FALSE(second.hasHeader("Content-Name"));
            EXPECT_FALSE(second.hasHeader("Content-Type"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HttpRedirectTest,
                         testing::Values(RedirectCase{301, true}, RedirectCase{302, true}, RedirectCase{303, false},
                                         RedirectCase{307, true}, RedirectCase{308, true}));

TEST_F(HttpClientTest, RedirectToAnotherServerWithholdsCredentials) {
    FakeServer other;
    other.on("GET", "/elsewhere", Answer::withStatus(200, "there", "text/plain"));
    server_.on("GET", "/away", Answer::redirect(302, other.url("/elsewhere")));
    server_.on("GET", "/back", Answer::redirect(301, server_.url("/away")));
    HTTPClient client(server_.url(), "", "user:secret", -1);

    const Result r = get(client, "/back");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "there");
    ASSERT_EQ(server_.requestCount(), 2u);
    EXPECT_EQ(server_.requests()[1].header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");  // absolute, same server
    EXPECT_FALSE(other.lastRequest().hasHeader("Authorization"));
}

TEST_F(HttpClientTest, RedirectWithoutLocationEndsWithItsStatus) {
    server_.on("GET", "/nowhere", [](const RecordedRequest&) {
        Answer a = Answer::redirect(302, "");
        a.body = "body of a redirect";
        return a;
    });
    HTTPClient client(server_.url(), "", "", -1);
    const Result r = get(client, "/nowhere");
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(HttpClientTest, RedirectLoopEndsWithAnError) {
    server_.on("GET", "/loop", Answer::redirect(307, "/loop"));
    HTTPClient client(server_.url(), "", "", -1);
    EXPECT_THAT(errorOf([&] { get(client, "/loop"); }), HasSubstr("more than 10 redirects"));
    EXPECT_EQ(server_.requestCount(), 11u);
}

TEST_F(HttpClientTest, RefusesRedirectsToOtherSchemesWithoutShowingCredentials) {
    server_.on("GET", "/ftp", Answer::redirect(301, "ftp://mirror:hunter2@127.0.0.1/report.xml"));
    server_.on("GET", "/file", Answer::redirect(302, "file:///etc/passwd"));
    HTTPClient client(server_.url(), "", "", -1);
    const std::string ftp = errorOf([&] { get(client, "/ftp"); });
    EXPECT_THAT(ftp, HasSubstr("Refused redirect to ftp://********@127.0.0.1/report.xml"));
    EXPECT_THAT(ftp, Not(HasSubstr("hunter2")));
    EXPECT_THAT(errorOf([&] { get(client, "/file"); }), HasSubstr("Refused redirect to file:///etc/passwd"));
    EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(HttpClientTest, SendsBasicCredentialsAsGiven) {
    HTTPClient userOnly(server_.url(), "", "user:", -1);
    get(userOnly, "/x");
    EXPECT_EQ(server_.lastRequest().header("Authorization"), "Basic dXNlcjo=");
    HTTPClient none(server_.url(), "", "", -1);
    get(none, "/x");
    EXPECT_FALSE(server_.lastRequest().hasHeader("Authorization"));
}

// libcurl would look a .netrc entry up by the host's name alone, for every port of the host.
TEST_F(HttpClientTest, NeverReadsNetrcItself) {
    vxtest::TempDir home;
    home.write(".netrc", "machine 127.0.0.1\nlogin login\npassword pass\ndefault login d password dp\n");
    env_.set("HOME", home.path().string());
    for (const char* credentials : {"", ":"}) {
        HTTPClient client(server_.url(), "", credentials, -1);
        get(client, "/netrc");
        const std::string sent = server_.lastRequest().header("Authorization");
        EXPECT_EQ(sent, credentials[0] == '\0' ? "" : "Basic Og==") << credentials;
    }
}

TEST_F(HttpClientTest, UploadsAFileBiggerThanABufferInChunks) {
    vxtest::TempDir dir;
    std::string content;
    for (int i = 0; content.size() < 3 * 1024 * 1024; ++i) content += "line " + std::to_string(i) + "\n";
    const auto path = dir.write("big report.xml", content);
    server_.on("PUT", "/api/files", Answer::json(201, R"({"id":"42"})"));

    struct Counter : zol::IHTTPProgressObserver {
        int calls = 0;
        std::int64_t uploaded = 0;
        void progress(std::int64_t, std::int64_t, std::int64_t, std::int64_t up) override {
            ++calls;
            uploaded = up;
        }
    } counter;
    HTTPClient client(server_.url(), "Vorlandix/2.20", "", -1);
    client.observers().insert(&counter);
    std::ifstream input(path.string(), std::ios::binary);
    const Result r = send(client, "/api/files", input, HTTPClient::kPut, "text/xml", "big report.xml");

    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, R"({"id":"42"})");
    const RecordedRequest request = server_.lastRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.header("Transfer-Encoding"), "chunked");
    EXPECT_FALSE(request.hasHeader("Content-Length"));
    EXPECT_EQ(request.header("Content-Type"), "text/xml");
    EXPECT_EQ(request.header("Content-Name"), "big report.xml");
    EXPECT_TRUE(request.body == content) << "the server received " << request.body.size() << " bytes";
    EXPECT_GT(counter.calls, 0);
    EXPECT_GE(counter.uploaded, static_cast<std::int64_t>(content.size()));  // chunk framing included
}

// A stream that fails with a read error after a given number of bytes.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::size_t good) : data_(good, 'd') { setg(data_.data(), data_.data(), data_.data() + good); }

protected:
    int_type underflow() override { throw std::ios_base::failure("disk read error"); }

private:
    std::string data_;
};

TEST_F(HttpClientTest, AFailingInputStreamAbortsTheUpload) {
    HTTPClient client(server_.url(), "", "", -1);
    FailingBuffer buffer(200000);
    std::istream failing(&buffer);
    EXPECT_EQ(errorOf([&] { send(client, "/api/files", failing, HTTPClient::kPut); }),
              "Failed reading the data to send: the upload was stopped.");

    std::ifstream unopened("/nonexistent/report.xml", std::ios::binary);
    EXPECT_EQ(errorOf([&] { send(client, "/api/files", unopened, HTTPClient::kPost); }),
              "Failed reading the data to send: the upload was stopped.");
    EXPECT_EQ(server_.requestCount(), 0u) << "a short body reached the server";
}

TEST_F(HttpClientTest, AFailingOutputStreamIsReported) {
    server_.on("GET", "/data", Answer::withStatus(200, "payload", "text/plain"));
    server_.on("GET", "/empty", Answer::withStatus(404));
    HTTPClient client(server_.url(), "", "", -1);
    for (const char* path : {"/data", "/empty"}) {
        std::ostringstream out;
        out.setstate(std::ios::badbit);
        std::string contentType;
        EXPECT_EQ(errorOf([&] { client.get(path, {}, contentType, out, -1); }),
                  "Failed writing the answer to its output stream.")
            << path;
    }
}

TEST_F(HttpClientTest, RefusesHeaderValuesWithLineBreaks) {
    HTTPClient client(server_.url(), "", "", -1);
    std::istringstream body("x");
    EXPECT_EQ(errorOf([&] { send(client, "/api/files", body, HTTPClient::kPut, "text/xml", "a.xml\r\nX-Evil: 1"); }),
              "The content name holds a line break: it cannot be sent.");
    EXPECT_EQ(errorOf([&] { send(client, "/api/files", body, HTTPClient::kPut, "text/xml\n", "a.xml"); }),
              "The content type holds a line break: it cannot be sent.");
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(HttpClientTest, AStalledServerEndsTheRequestAtTheStallLimit) {
    server_.on("GET", "/stall", Answer::stall());
    HTTPClient client(server_.url(), "", "", -1);
    client.setStallLimit(1);
    EXPECT_THAT(errorOf([&] { get(client, "/stall"); }), HasSubstr("Failed performing request: [28] "));
}

TEST_F(HttpClientTest, ADroppedConnectionIsAnError) {
    server_.on("GET", "/drop", Answer::drop());
    HTTPClient client(server_.url(), "", "", -1);
    EXPECT_THAT(errorOf([&] { get(client, "/drop"); }), HasSubstr("Failed performing request: [18] "));
}

TEST_F(HttpClientTest, RefusesSchemesOtherThanHttpAndHttps) {
    HTTPClient client("file:///etc/passwd", "", "", -1);
    EXPECT_THAT(errorOf([&] { get(client, ""); }), HasSubstr("Failed performing request: [1] "));
}

TEST_F(HttpClientTest, UsesTheProxyFromTheEnvironment) {
    FakeServer proxy;
    proxy.on("GET", "*", Answer::withStatus(200, "via proxy", "text/plain"));
    env_.set("http_proxy", proxy.url());
    HTTPClient client(server_.url(), "", "", -1);
    const Result r = get(client, "/api/projects/p/spaces/s");
    EXPECT_EQ(r.body, "via proxy");
    EXPECT_EQ(proxy.lastRequest().path, server_.url("/api/projects/p/spaces/s"));
    EXPECT_EQ(server_.requestCount(), 0u);
}

class HttpsTest : public testing::Test {
protected:
    vxtest::ScopedEnv env_;
    vxtest::TempDir dir_;
    vxtest::TestCertificateAuthority ca_{dir_.path()};

    HttpsTest() { env_.withoutProxies(); }
};

TEST_F(HttpsTest, AcceptsATrustedCertificateForTheHost) {
    FakeServer server(ca_.issue("server", {"DNS:localhost", "IP:127.0.0.1"}));
    server.on("GET", "/secure", Answer::withStatus(200, "secret data", "text/plain"));
    HTTPClient client(server.url(), "", "user:secret", -1);
    client.setCaFile(ca_.caFile());
    const Result r = get(client, "/secure");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "secret data");
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
}

TEST_F(HttpsTest, RejectsAnUntrustedCertificate) {
    FakeServer server(ca_.issue("server", {"DNS:localhost", "IP:127.0.0.1"}));
    HTTPClient client(server.url(), "", "", -1);
    EXPECT_THAT(errorOf([&] { get(client, "/secure"); }), HasSubstr("Failed performing request: [60] "));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpsTest, RejectsACertificateForAnotherHost) {
    FakeServer server(ca_.issue("other", {"DNS:results.example"}));
    HTTPClient client(server.url(), "", "", -1);
    client.setCaFile(ca_.caFile());
    EXPECT_THAT(errorOf([&] { get(client, "/secure"); }), HasSubstr("Failed performing request: [60] "));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpsTest, RefusesARedirectToPlainHttp) {
    FakeServer plain;
    FakeServer server(ca_.issue("server", {"IP:127.0.0.1"}));
    server.on("GET", "/down", Answer::redirect(301, plain.url("/clear")));
    HTTPClient client(server.url(), "", "user:secret", -1);
    client.setCaFile(ca_.caFile());
    EXPECT_THAT(errorOf([&] { get(client, "/down"); }), HasSubstr("Refused redirect from https to http"));
    EXPECT_EQ(plain.requestCount(), 0u);
}

// A listening socket whose queue of pending connections is full, so a new connection is
// never completed: the transport has to give up at its connect time limit.
class UnansweredPort {
public:
    UnansweredPort() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(fd);
        }
    }
    ~UnansweredPort() {
        for (int fd : fillers_) ::close(fd);
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST(HttpConnect, GivesUpAtTheConnectTimeLimit) {
    vxtest::ScopedEnv env;
    env.withoutProxies();
    UnansweredPort port;
    HTTPClient client("http://127.0.0.1:" + std::to_string(port.port()), "", "", 1);
    EXPECT_THAT(errorOf([&] { get(client, "/api"); }), HasSubstr("Failed performing request: [28] "));
}

}  // namespace
