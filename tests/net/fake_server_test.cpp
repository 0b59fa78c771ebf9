// The fake results server itself, driven by cpp-httplib's client: what it records and answers.
#include "support/fake_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include <httplib.h>

#include <gtest/gtest.h>

namespace {

using vxtest::Answer;
using vxtest::FakeServer;
using vxtest::RecordedRequest;

TEST(FakeServer, RecordsRequestsAndAnswersByRoute) {
    FakeServer server;
    server.on("GET", "/api/projects/p/spaces/s", Answer::json(200, R"({"id":"7"})"));
    server.on("*", "/any/*", Answer::withStatus(418, "x", "text/plain"));
    httplib::Client client("127.0.0.1", server.port());

    auto space = client.Get("/api/projects/p/spaces/s?ci_build=12&a=b%20c", {{"X-Probe", "1"}});
    ASSERT_TRUE(space);
    EXPECT_EQ(space->status, 200);
    EXPECT_EQ(space->body, R"({"id":"7"})");
    EXPECT_EQ(space->get_header_value("Content-Type"), "application/json");

    auto prefixed = client.Delete("/any/thing");
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->status, 418);
    auto unmatched = client.Get("/nowhere");
    ASSERT_TRUE(unmatched);
    EXPECT_EQ(unmatched->status, 404);
    EXPECT_EQ(unmatched->body, "");

    ASSERT_EQ(server.requestCount(), 3u);
    const RecordedRequest first = server.requests().front();
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.path, "/api/projects/p/spaces/s");
    EXPECT_EQ(first.target, "/api/projects/p/spaces/s?ci_build=12&a=b%20c");
    EXPECT_EQ(first.queryValue("ci_build"), "12");
    EXPECT_EQ(first.queryValue("a"), "b c");
    EXPECT_EQ(first.header("x-probe"), "1");
    EXPECT_EQ(server.lastRequest().path, "/nowhere");
}

TEST(FakeServer, NewerRoutesWinAndHandlersSeeTheRequest) {
    FakeServer server;
    server.on("PUT", "/api/files", Answer::withStatus(500));
    int calls = 0;
    server.on("PUT", "/api/files", [&calls](const RecordedRequest& r) {
        ++calls;
        return Answer::json(201, "{\"id\":\"" + std::to_string(r.body.size()) + "\"}");
    });
    httplib::Client client("127.0.0.1", server.port());

    auto answer = client.Put("/api/files", "<report/>", "text/xml");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 201);
    EXPECT_EQ(answer->body, R"({"id":"9"})");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(server.lastRequest().body, "<report/>");
    EXPECT_EQ(server.lastRequest().header("Content-Type"), "text/xml");
}

TEST(FakeServer, DecodesChunkedBodies) {
    FakeServer server;
    httplib::Client client("127.0.0.1", server.port());
    const std::string body(100000, 'z');
    auto answer = client.Post(
        "/api/spaces/1/result_sets",
        [&body](std::size_t offset, httplib::DataSink& sink) {
            if (offset < body.size()) {
                sink.write(body.data() + offset, std::min<std::size_t>(4096, body.size() - offset));
            } else {
                sink.done();
            }
            return true;
        },
        "application/json");
    ASSERT_TRUE(answer);
    const RecordedRequest r = server.lastRequest();
    EXPECT_EQ(r.header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(r.body, body);
}

TEST(FakeServer, RedirectsWithAndWithoutLocation) {
    FakeServer server;
    server.on("GET", "/moved", Answer::redirect(308, "/there"));
    server.on("GET", "/nowhere", Answer::redirect(302, ""));
    httplib::Client client("127.0.0.1", server.port());

    auto moved = client.Get("/moved");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 308);
    EXPECT_EQ(moved->get_header_value("Location"), "/there");
    auto bare = client.Get("/nowhere");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 302);
    EXPECT_FALSE(bare->has_header("Location"));
}

TEST(FakeServer, DropsAndReleasesStalledRequests) {
    FakeServer server;
    server.on("GET", "/drop", Answer::drop());
    server.on("GET", "/stall", Answer::stall());
    httplib::Client client("127.0.0.1", server.port());
    EXPECT_FALSE(client.Get("/drop"));

    std::thread release([&server] {
        while (server.requestCount() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.releaseStalls();
    });
    EXPECT_FALSE(client.Get("/stall"));
    release.join();
}

TEST(FakeServer, ServesTlsWithATestCertificate) {
    vxtest::TempDir dir;
    vxtest::TestCertificateAuthority ca(dir.path());
    FakeServer server(ca.issue("server", {"DNS:localhost", "IP:127.0.0.1"}));
    server.on("GET", "/secure", Answer::withStatus(200, "ok", "text/plain"));
    EXPECT_EQ(server.url("/secure"), "https://127.0.0.1:" + std::to_string(server.port()) + "/secure");

    httplib::SSLClient trusting("127.0.0.1", server.port());
    trusting.set_ca_cert_path(ca.caFile().c_str());
    trusting.enable_server_certificate_verification(true);
    auto answer = trusting.Get("/secure");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "ok");

    httplib::SSLClient untrusting("127.0.0.1", server.port());
    untrusting.enable_server_certificate_verification(true);
    untrusting.set_ca_cert_path((dir.path() / "missing.pem").c_str());
    EXPECT_FALSE(untrusting.Get("/secure"));
}

}  // namespace
