// A scriptable HTTP(S) server on 127.0.0.1 that records every request, for tests of the
// transport and end-to-end tests of the results-server API.
//
//   vxtest::FakeServer server;
//   server.on("GET", "/api/projects/p/spaces/s", vxtest::Answer::json(200, R"({"id":"7"})"));
//   server.on("PUT", "/api/files", [](const vxtest::RecordedRequest& r) { ... return answer; });
//   ... client talks to server.url("/api/...") ...
//   EXPECT_EQ(server.lastRequest().body, "...");
//
// Routes are tried newest first; a method "*" matches every method and a path ending in '*'
// matches every path with that beginning. A request no route matches gets 404 with no body.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The user and password end-to-end tests give the fake server. The client masks a password as a
// whole word wherever it prints one, so a short one ("p") would be masked in a path of the
// checkout too: this one is long and random-looking.
inline const std::string kServerUser = "uploader";
inline const std::string kServerPassword = "Tq8vMz3KwR7xLp2N";
// "user:password@", the user information of an address.
inline const std::string kServerLogin = kServerUser + ":" + kServerPassword + "@";

// One request as the server received it; a chunked body is already decoded.
struct RecordedRequest {
    std::string method;
    std::string path;    // percent-decoded; the absolute URL when the server is used as a proxy
    std::string target;  // the request target as sent, query included
    HeaderList query;    // decoded query parameters, sorted by name (target keeps the order sent)
    HeaderList headers;  // sorted by name
    std::string body;

    // The first value of a header (name compared without letter case), or "".
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // The first value of a query parameter, or "".
    std::string queryValue(const std::string& name) const;
};

// What the server does with a request.
struct Answer {
    enum class Kind {
        respond,  // status, headers and body
        stall,    // sends nothing until the server is destroyed or releaseStalls() is called
        drop,     // sends the status line and headers announcing a body, then closes the connection
    };

    Kind kind = Kind::respond;
    int status = 200;
    std::string body;
    std::string contentType;  // empty: no Content-Type header at all
    HeaderList headers;

    static Answer withStatus(int status, std::string body = {}, std::string contentType = {});
    static Answer json(int status, std::string json);
    // An empty location sends the redirect status without a Location header.
    static Answer redirect(int status, std::string location);
    static Answer stall();
    static Answer drop();
    // An error answer that quotes what the request carried, as a server that names the refused
    // user does: the Authorization header, the user and password it holds, and those as an
    // address would carry them (percent-encoded).
    static Answer echo(int status, const RecordedRequest& request);

    Answer& header(std::string name, std::string value);
};

using Handler = std::function<Answer(const RecordedRequest&)>;

struct TlsFiles {
    std::string certificateFile;  // PEM, the server certificate
    std::string keyFile;          // PEM, its private key
};

class FakeServer {
public:
    // Plain HTTP on 127.0.0.1 and an ephemeral port.
    FakeServer();
    // HTTPS with the given certificate.
    explicit FakeServer(const TlsFiles& tls);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const;
    bool tls() const;
    // "http://127.0.0.1:<port>" (or https) followed by the path; another host name may be given
    // for tests that need one (it must still resolve to 127.0.0.1).
    std::string url(const std::string& path = "", const std::string& host = "127.0.0.1") const;

    void on(const std::string& method, const std::string& path, Answer answer);
    void on(const std::string& method, const std::string& path, Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // The newest request; fails the test and returns an empty record when there is none.
    RecordedRequest lastRequest() const;
    // "METHOD target" of every request, in the order received.
    std::vector<std::string> requestLines() const;
    // The first request of the method to the (decoded) path; none when there is none.
    std::optional<RecordedRequest> findRequest(const std::string& method, const std::string& path) const;
    void clearRequests();

    // Lets every stalled request end (its connection is dropped).
    void releaseStalls();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vxtest
