// Web attachments fetched over HTTP from the fake server: content, type, redirects, failures
// and the credentials of an address.
#include "report/attachment_fetch.h"
#include "report/gzip.h"
#include "report/suite.h"
#include "support/fake_server.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

using namespace zol::reporter;
using vxtest::Answer;

namespace {

class WebAttachments : public ::testing::Test {
protected:
    vxtest::ScopedEnv env;
    vxtest::FakeServer server;
    Suite suite{"s"};
    Annotation* note = suite.annotations.add("note");

    WebAttachments() { env.withoutProxies(); }

    void attach(const std::string& url, bool link = false)
    {
        FileInfo info;
        info.file = url;
        info.link_file = link;
        note->setFile(info);
    }
};

TEST_F(WebAttachments, FetchesTheBodyCompressedWithTheAnswersType)
{
    std::string bytes;
    for (int round = 0; round < 100; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
    server.on("GET", "/build/42/screen.png", Answer::withStatus(200, bytes, "image/png"));

    attach(server.url("/build/42/screen.png"));
    EXPECT_EQ(note->file, server.url("/build/42/screen.png"));
    EXPECT_EQ(note->file_name, "screen.png");
    EXPECT_EQ(note->mime_type, "image/png");
    EXPECT_EQ(gzipDecompress(note->gzipContent()), bytes);
    const vxtest::RecordedRequest request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("User-Agent"), "Vorlandix/1");
    EXPECT_FALSE(request.hasHeader("Authorization"));
}

TEST_F(WebAttachments, OnlyTheFinalAnswerOfARedirectIsKept)
{
    server.on("GET", "/old/report.log", [](const vxtest::RecordedRequest&) {
        Answer moved = Answer::redirect(302, "/new/report.log");
        moved.body = std::string(50, 'm');
        return moved;
    });
    server.on("GET", "/new/report.log", Answer::withStatus(200, "final", "text/plain; charset=utf-8"));
    attach(server.url("/old/report.log"));
    EXPECT_EQ(gzipDecompress(note->gzipContent()), "final");
    EXPECT_EQ(note->mime_type, "text/plain; charset=utf-8");
}

struct StatusCase {
    int status;
    std::string body;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.status << " with body '" << c.body << "'"; }

class WebAttachmentStatus : public WebAttachments, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(WebAttachmentStatus, AnythingBut200LeavesTheStatusAsText)
{
    server.on("GET", "/report.txt", Answer::withStatus(GetParam().status, GetParam().body, "application/json"));
    attach(server.url("/report.txt"));
    EXPECT_EQ(note->mime_type, "text/plain");
    EXPECT_EQ(gzipDecompress(note->gzipContent()), "HTTP GET failed: [" + std::to_string(GetParam().status) + "]");
}

INSTANTIATE_TEST_SUITE_P(Statuses, WebAttachmentStatus,
                         ::testing::Values(StatusCase{404, ""}, StatusCase{500, R"({"error":"x"})"},
                                           StatusCase{204, ""}, StatusCase{304, ""}));

TEST_F(WebAttachments, ATransportFailureLeavesItsMessage)
{
    server.on("GET", "/drop.txt", Answer::drop());
    attach(server.url("/drop.txt"));
    EXPECT_EQ(note->mime_type, "text/plain");
    EXPECT_EQ(gzipDecompress(note->gzipContent()).rfind("Failed performing request: [18] ", 0), 0u)
        << gzipDecompress(note->gzipContent());
}

TEST_F(WebAttachments, CredentialsOfTheAddressAreUsedButNeverKept)
{
    server.on("GET", "/private/log.txt", Answer::withStatus(200, "log", "text/plain"));
    server.on("GET", "/private/moved.txt", Answer::redirect(301, "ftp://user:secret@127.0.0.1/log.txt"));
    const std::string origin = "http://user:secret@127.0.0.1:" + std::to_string(server.port());

    attach(origin + "/private/log.txt");
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
    EXPECT_EQ(note->file, server.url("/private/log.txt"));
    EXPECT_EQ(note->file_name, "log.txt");
    EXPECT_EQ(gzipDecompress(note->gzipContent()), "log");

    attach(origin + "/private/moved.txt");
    EXPECT_EQ(note->file, server.url("/private/moved.txt"));
    const std::string reason = gzipDecompress(note->gzipContent());
    EXPECT_NE(reason.find("Refused redirect to ftp://"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("secret"), std::string::npos) << reason;

    attach(origin + "/private/linked.txt", true);
    EXPECT_EQ(note->file, server.url("/private/linked.txt"));
}

}  // namespace
