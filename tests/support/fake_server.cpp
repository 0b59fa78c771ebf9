// The fake results server: cpp-httplib serving every method and path through one route table.
#include "support/fake_server.h"

#include "credentials/run_secrets.h"
#include "support/secret_search.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <boost/algorithm/string/predicate.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vxtest {
namespace {

// Runs an HTTP or HTTPS server on a thread of its own and answers from routes that a test may add
// while it runs. Each request is copied into a plain record, stored, matched against the routes
// and answered by the chosen handler, whose Answer is then written to the library's response. The
// server's threads and the test share the routes, the records and the stall state, so one mutex
// guards them all. Construction returns once the server accepts connections, and destruction wakes
// stalled requests before it joins the thread.
const std::string* findValue(const HeaderList& list, const std::string& name, bool ignoreCase) {
    for (const auto& [key, value] : list)
        if (ignoreCase ? boost::algorithm::iequals(key, name) : key == name) return &value;
    return nullptr;
}

RecordedRequest record(const httplib::Request& request) {
    RecordedRequest r;
    r.method = request.method;
    r.path = request.path;
    r.target = request.target;
    r.query.assign(request.params.begin(), request.params.end());
    r.headers.assign(request.headers.begin(), request.headers.end());
    r.body = request.body;
    return r;
}

bool matches(const std::string& pattern, const std::string& value) {
    if (!pattern.empty() && pattern.back() == '*')
        return value.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == value;
}

void apply(const Answer& answer, httplib::Response& response) {
    // A stalled request also ends here once it is released, so the client sees the same broken
    // answer as for a drop.
    if (answer.kind != Answer::Kind::respond) {
        // Announce a body, then fail to produce it: the connection closes mid-answer.
        response.status = 200;
        response.set_content_provider(
            64, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    if (!answer.contentType.empty()) response.set_header("Content-Type", answer.contentType);
    response.body = answer.body;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    // The pointer leads into this record's own list, so the value is copied out before returning.
    // A missing header and an empty one both give ""; hasHeader tells them apart.
    const std::string* value = findValue(headers, name, true);
    return value ? *value : std::string();
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return findValue(headers, name, true) != nullptr;
}

std::string RecordedRequest::queryValue(const std::string& name) const {
    // Unlike header names, parameter names must match in letter case.
    const std::string* value = findValue(query, name, false);
    return value ? *value : std::string();
}

Answer Answer::withStatus(int status, std::string body, std::string contentType) {
    Answer a;
    a.status = status;
    a.body = std::move(body);
    a.contentType = std::move(contentType);
    return a;
}

Answer Answer::json(int status, std::string json) {
    return withStatus(status, std::move(json), "application/json");
}

Answer Answer::redirect(int status, std::string location) {
    Answer a = withStatus(status);
    if (!location.empty()) a.header("Location", std::move(location));
    return a;
}

Answer Answer::stall() {
    Answer a;
    a.kind = Kind::stall;
    return a;
}

Answer Answer::drop() {
    Answer a;
    a.kind = Kind::drop;
    return a;
}

Answer Answer::echo(int status, const RecordedRequest& request) {
    const std::string authorization = request.header("Authorization");
    const std::string credentials = basicCredentials(authorization);
    return withStatus(status,
                      "Unknown user " + credentials + " (" + zol::percentEncoded(credentials) + ") from \"" +
                          authorization + "\"\n",
                      "text/plain");
}

// Appends without replacing, so a name given twice is sent twice. Returning the answer itself lets
// calls be chained.
Answer& Answer::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

struct FakeServer::Impl {
    struct Route {
        std::string method;
        std::string path;
        Handler handler;
    };

    // Held through the base class so that the plain and the TLS server share all the code below.
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;

    mutable std::mutex mutex;
    std::condition_variable stallEnded;
    bool stopping = false;
    // Counts the calls of releaseStalls(). A flag would have to be reset at some point, while a
    // counter lets one call end every current wait and leaves later stalls waiting for the next.
    unsigned releases = 0;
    std::vector<Route> routes;
    std::vector<RecordedRequest> requests;

    void start() {
        // The TLS server is invalid when its certificate or key cannot be loaded.
        if (!server->is_valid()) throw std::runtime_error("fake server: cannot set up TLS");
        // The handler keeps a pointer to this Impl, which therefore must not move; FakeServer
        // holds it by unique_ptr and cannot be copied.
        const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            handle(req, res);
        };
        server->Get(".*", handler);
        server->Post(".*", handler);
        server->Put(".*", handler);
        server->Patch(".*", handler);
        server->Delete(".*", handler);
        server->Options(".*", handler);
        // Short keep-alive so that a server outliving its client's connection stops quickly.
        server->set_keep_alive_timeout(1);
        // Binding before the thread starts makes the port known to url() as soon as the
        // constructor returns, and lets a failure be thrown to the test.
        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("fake server: cannot bind to 127.0.0.1");
        thread = std::thread([s = server.get()] { s->listen_after_bind(); });
        // stop() is only effective once the accept loop runs.
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Runs on the library's worker threads, possibly for several requests at once.
    void handle(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest r = record(request);
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Stored before the answer is made, so a handler that looks at requests() finds its
            // own request there, and a stalled request is counted while it still waits.
            requests.push_back(r);
            // Walking backwards lets a route added later override an earlier one for the same
            // path.
            for (auto route = routes.rbegin(); route != routes.rend(); ++route) {
                if ((route->method == "*" || route->method == r.method) && matches(route->path, r.path)) {
                    // The handler is copied so that it can run after the lock is released. It may
                    // then call on() or requests() itself, which would deadlock under this
                    // non-recursive mutex.
                    handler = route->handler;
                    break;
                }
            }
        }
        Answer answer = handler ? handler(r) : Answer::withStatus(404);
        if (answer.kind == Answer::Kind::stall) {
            std::unique_lock<std::mutex> lock(mutex);
            // The wait ends when the counter differs from the value read here: with 2 read, the
            // next releaseStalls() makes it 3 and wakes this request.
            const unsigned release = releases;
            stallEnded.wait(lock, [&] { return stopping || releases != release; });
        }
        apply(answer, response);
    }
};

FakeServer::FakeServer() : impl_(std::make_unique<Impl>()) {
    impl_->server = std::make_unique<httplib::Server>();
    impl_->start();
}

FakeServer::FakeServer(const TlsFiles& tls) : impl_(std::make_unique<Impl>()) {
    impl_->server = std::make_unique<httplib::SSLServer>(tls.certificateFile.c_str(), tls.keyFile.c_str());
    impl_->tls = true;
    impl_->start();
}

FakeServer::~FakeServer() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Set under the mutex so that a request between testing the condition and going to sleep
        // cannot miss the wake-up.
        impl_->stopping = true;
    }
    impl_->stallEnded.notify_all();
    // Stalled requests have been woken by now; otherwise the listening thread would wait for their
    // workers and the join below would never return.
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int FakeServer::port() const { return impl_->port; }

bool FakeServer::tls() const { return impl_->tls; }

// Nothing is put between port and path, so a path must bring its own leading "/".
std::string FakeServer::url(const std::string& path, const std::string& host) const {
    return (impl_->tls ? "https://" : "http://") + host + ":" + std::to_string(impl_->port) + path;
}

void FakeServer::on(const std::string& method, const std::string& path, Answer answer) {
    // The answer is captured once, and each matching request gets a fresh copy of it.
    on(method, path, [answer](const RecordedRequest&) { return answer; });
}

void FakeServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes.push_back({method, path, std::move(handler)});
}

// Hands out a copy, which requests arriving later do not change.
std::vector<RecordedRequest> FakeServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

std::size_t FakeServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

std::vector<std::string> FakeServer::requestLines() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<std::string> lines;
    for (const RecordedRequest& request : impl_->requests) lines.push_back(request.method + " " + request.target);
    return lines;
}

// Searches from the oldest request and compares the path without its query, so "/a?x=1" is found
// as "/a".
std::optional<RecordedRequest> FakeServer::findRequest(const std::string& method, const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (const RecordedRequest& request : impl_->requests)
        if (request.method == method && request.path == path) return request;
    return std::nullopt;
}

RecordedRequest FakeServer::lastRequest() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->requests.empty()) {
        // A non-fatal failure: the test goes on with the empty record.
        ADD_FAILURE() << "the fake server has received no request";
        return {};
    }
    return impl_->requests.back();
}

// Forgets the records only; routes and waiting stalls stay as they are.
void FakeServer::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.clear();
}

void FakeServer::releaseStalls() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        ++impl_->releases;
    }
    impl_->stallEnded.notify_all();
}

}  // namespace vxtest
