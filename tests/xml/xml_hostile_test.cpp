// Hostile and broken input: every case fails its file with a message naming the line, opens
// nothing outside the document and leaves no tree behind.
#include "xml/xml_context.h"
#include "xml/xml_parser.h"

#include "support/temp_dir.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>

namespace {

// A loopback TCP socket that listens but never accepts; a connection attempt shows as a
// pending connection.
class Listener {
public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back; that
    // is why it comes after bind. Listening is enough for a client's connect to succeed, without
    // any accept.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    std::string url(const std::string& path) const {
        // Uses the numeric address, so a fetch would reach the socket without a name lookup.
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    bool sawConnection() const {
        // A listening socket polls as readable while a connection waits to be accepted. The zero
        // timeout makes this return at once, so it must be asked after the load has finished.
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The error text of loading the file, or "no error".
std::string loadError(zol::XmlContext& context) {
    try {
        context.load();
    } catch (const zol::ErrorBase& error) {
        // Checked here so that each test that goes through this helper also proves that a failed
        // load leaves no root. Exceptions not derived from ErrorBase pass through and fail the
        // test.
        EXPECT_EQ(context.root(), nullptr);
        return error.what();
    }
    return "no error";
}

// Goes through a real file, not loadText. The folder is declared first and so outlives the context
// that reads from it.
std::string loadFileError(const std::string& content) {
    const vxtest::TempDir dir;
    zol::XmlContext context(dir.write("report.xml", content).string(), "", "");
    return loadError(context);
}

TEST(HostileXml, ExternalEntityNamingASecretFileIsNotRead) {
    const vxtest::TempDir dir;
    const auto secret = dir.write("secret.txt", "top-secret-value");
    const auto report = dir.write("report.xml", "<?xml version='1.0'?>\n<!DOCTYPE r [\n<!ENTITY x SYSTEM 'file://" +
                                                    secret.string() + "'>\n]>\n<r>&x;</r>\n");
    zol::XmlContext context(report.string(), "", "");
    const std::string error = loadError(context);
    EXPECT_NE(error.find("line 5"), std::string::npos) << error;
    EXPECT_NE(error.find("external entity"), std::string::npos) << error;
    EXPECT_EQ(error.find("top-secret-value"), std::string::npos);
}

TEST(HostileXml, ExternalEntityOfAPlainPathIsNotReadEither) {
    const vxtest::TempDir dir;
    const auto secret = dir.write("secret.txt", "top-secret-value");
    const auto report = dir.write("report.xml", "<!DOCTYPE r [<!ENTITY x SYSTEM 'secret.txt'>]>\n<r a='1'>\n&x;</r>");
    zol::XmlContext context(report.string(), "", "");
    const std::string error = loadError(context);
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_EQ(error.find("top-secret-value"), std::string::npos);
}

TEST(HostileXml, HttpEntityAndParameterEntitySendNoRequest) {
    const Listener server;
    const struct {
        std::string document;
        const char* line;
    } cases[] = {
        {"<!DOCTYPE r [\n<!ENTITY x SYSTEM '" + server.url("/entity") + "'>\n]>\n<r>&x;</r>", "line 4"},
        {"<!DOCTYPE r [\n<!ENTITY % p SYSTEM '" + server.url("/parameter") + "'>\n%p;\n]>\n<r/>", "line 3"},
    };
    for (const auto& c : cases) {
        const std::string error = loadFileError(c.document);
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        EXPECT_NE(error.find("external entity"), std::string::npos) << error;
    }
    // Asked once after both documents, since a waiting connection from either would still be
    // pending.
    EXPECT_FALSE(server.sawConnection());
}

// Unlike an external entity, an external DTD is no error: it is skipped and the document loads
// normally.
TEST(HostileXml, ExternalDtdIsNeitherFetchedNorNeeded) {
    const Listener server;
    const vxtest::TempDir dir;
    const auto report = dir.write("report.xml", "<!DOCTYPE r SYSTEM '" + server.url("/r.dtd") + "'>\n<r>ok</r>");
    zol::XmlContext context(report.string(), "", "");
    EXPECT_EQ(context.load().text(), "ok");
    EXPECT_FALSE(server.sawConnection());
}

TEST(HostileXml, EntityBombFails) {
    std::string bomb = "<?xml version='1.0'?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 'lol'>\n";
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY lol" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i) bomb += "&lol" + std::to_string(level - 1) + ";";
        bomb += "'>\n";
    }
    bomb += "]>\n<lolz>&lol9;</lolz>\n";
    const std::string error = loadFileError(bomb);
    EXPECT_NE(error.find("XML error at line 14"), std::string::npos) << error;
    EXPECT_NE(error.find("entity expansions"), std::string::npos) << error;
}

// The 15000 references here are all built into XML and yield one character each, so they must not
// count as entity expansions. The attribute ends up with 5000 characters and the text with 5000
// times "<A".
TEST(HostileXml, PredefinedEntitiesAndCharacterReferencesAreNotLimited) {
    std::string document = "<r a='";
    for (int i = 0; i < 5000; ++i) document += "&amp;";
    document += "'>";
    for (int i = 0; i < 5000; ++i) document += "&lt;&#x41;";
    document += "</r>";
    zol::XmlContext context("doc.xml", "", "");
    const zol::XmlElement& root = context.loadText(document);
    EXPECT_EQ(root.findAttribute("a")->value().size(), 5000u);
    EXPECT_EQ(root.text().size(), 10000u);
}

TEST(HostileXml, FewLargeEntitiesExpandedOftenFail) {
    // Below the expansion count, but each reference adds a megabyte.
    std::string document = "<!DOCTYPE r [<!ENTITY big '" + std::string(1 << 20, 'x') + "'>]>\n<r>\n";
    for (int i = 0; i < 40; ++i) document += "&big;";
    document += "</r>";
    const std::string error = loadFileError(document);
    EXPECT_NE(error.find("XML error at line 3"), std::string::npos) << error;
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST(HostileXml, BrokenDocumentsFailWithTheParsersMessageAndLine) {
    const struct {
        const char* name;
        std::string content;
        const char* expected;
    } cases[] = {
        {"truncated", "<testsuites>\n<testsuite name='a'>\n<testcase name='x'/>\n<testca", "XML error at line 4"},
        {"unclosed", "<testsuites>\n<testsuite>\n</testsuites>\n", "XML error at line 3"},
        {"empty", "", "XML error at line 1"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x01", 19), "XML error at line 1"},
        {"text", "just some words\n", "XML error at line 1"},
        {"two_roots", "<a/>\n<b/>", "XML error at line 2"},
        {"undeclared_prefix", "<r>\n<p:x/></r>", "XML error at line 2"},
        {"attribute_twice", "<testsuite>\n<testcase name='a' time='1'\n name='b'/></testsuite>", "XML error at line 3"},
    };
    for (const auto& c : cases) {
        const std::string error = loadFileError(c.content);
        // rfind with position 0 can match only at the start, so this is a prefix test; the
        // parser's own wording after the line number is left open.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.name << ": " << error;
    }
}

// `depth` elements nested one per line, the innermost holding the text "inner".
std::string nestedDocument(std::size_t depth) {
    std::string document;
    // Element number k opens on line k. The line break after the innermost start tag belongs to
    // that element, so its text reads "\ninner".
    for (std::size_t i = 0; i < depth; ++i) document += "<e>\n";
    document += "inner";
    for (std::size_t i = 0; i < depth; ++i) document += "</e>";
    return document;
}

TEST(HostileXml, NestingIsReadUpToTheLimitAndRefusedBeyondIt) {
    const std::string limit = std::to_string(zol::kMaxXmlDepth);
    // The first element too many is number kMaxXmlDepth + 1 and stands on the line of that number.
    // Column 4 is just past the three characters of its start tag.
    const std::string refusal = "XML error at line " + std::to_string(zol::kMaxXmlDepth + 1) +
                                ", column 4: elements are nested more than " + limit + " levels deep";
    const struct {
        std::size_t depth;
        const char* expected;  // the error, or "" for a document read whole
    } cases[] = {
        {zol::kMaxXmlDepth, ""},
        {zol::kMaxXmlDepth + 1, refusal.c_str()},
        {100000, refusal.c_str()},  // stopped at the limit, not after the whole document
    };
    for (const auto& c : cases) {
        zol::XmlContext context("nested.xml", "", "");
        try {
            const zol::XmlElement* element = &context.loadText(nestedDocument(c.depth));
            // Starts at 1 because the root counts as a level; the walk then adds one for each
            // first child.
            std::size_t depth = 1;
            for (; element->firstChild(); element = element->firstChild()) ++depth;
            EXPECT_EQ(depth, c.depth);
            EXPECT_EQ(element->text(), "\ninner");
            // Reached only when the load succeeded, so it fails for a document that should have
            // been refused. The catch below covers the opposite: an unexpected error differs from
            // the empty string.
            EXPECT_STREQ("", c.expected) << c.depth;
        } catch (const zol::ErrorBase& error) {
            EXPECT_STREQ(error.what(), c.expected) << c.depth;
        }
    }
}

TEST(HostileXml, MissingFileFailsToLoad) {
    zol::XmlContext context("/nonexistent/report.xml", "", "");
    // Nothing was parsed, so the message is compared whole and carries no line number.
    EXPECT_EQ(loadError(context), "Failed to load XML document.");
}

TEST(HostileXml, AFailedLoadReleasesTheEarlierTree) {
    const vxtest::TempDir dir;
    const auto report = dir.write("report.xml", "<r/>");
    zol::XmlContext context(report.string(), "", "");
    // Gives the context a tree first. The second load reads the same path with an unclosed
    // element, and loadError then checks that root() is null instead of still pointing at the
    // earlier tree.
    context.load();
    dir.write("report.xml", "<r>");
    EXPECT_NE(loadError(context), "no error");
}

}  // namespace

namespace {

const std::string kCorpus = VX_CORPUS_DIR;

// Skipping in SetUp keeps the test bodies from running, so a machine without the corpus reports
// skipped tests and not failures.
class CorpusXml : public testing::Test {
protected:
    void SetUp() override {
        if (!boost::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no report corpus at " << kCorpus;
    }
};

TEST_F(CorpusXml, RealEntityAttacksFailAtTheirLine) {
    for (const char* name : {"NUnit-sec1752-file.xml", "NUnit-sec1752-https.xml"}) {
        zol::XmlContext context(kCorpus + "/tests/nunit/nunit3/jenkins/" + name, "", "");
        const std::string error = loadError(context);
        // Matches the start of the message, down to the column, and leaves the rest open because
        // it may differ between the two files.
        EXPECT_EQ(error.rfind("XML error at line 17, column 51: unable to open external entity", 0), 0u)
            << name << ": " << error;
    }
}

TEST_F(CorpusXml, EveryOtherRealReportLoads) {
    // The files of the corpus that are broken on purpose.
    const std::set<std::string> broken = {
        "tests/junit-xml/pytest/corrupt-xml.xml",       "tests/nunit/nunit3/jenkins/NUnit-issue17521.xml",
        "tests/nunit/nunit3/jenkins/NUnit-issue47367.xml", "tests/nunit/nunit3/jenkins/NUnit-sec1752-file.xml",
        "tests/nunit/nunit3/jenkins/NUnit-sec1752-https.xml", "tests/xml/empty.xml",
        "tests/xml/non-xml.xml"};
    int loaded = 0;
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(kCorpus)) {
        const std::string extension = entry.path().extension().string();
        // The comparison is case-sensitive; files with other extensions are neither loaded nor
        // counted.
        if (extension != ".xml" && extension != ".trx" && extension != ".coveragexml") continue;
        // Cuts the corpus folder and the separator after it, so "<corpus>/tests/xml/empty.xml"
        // becomes "tests/xml/empty.xml", the form used in the set above. This relies on kCorpus
        // having no trailing slash.
        const std::string relative = entry.path().string().substr(kCorpus.size() + 1);
        zol::XmlContext context(entry.path().string(), "", "");
        const std::string error = loadError(context);
        if (broken.count(relative)) {
            EXPECT_EQ(error.rfind("XML error at line ", 0), 0u) << relative << ": " << error;
        } else {
            EXPECT_EQ(error, "no error") << relative;
            ++loaded;
        }
    }
    // Guards against a walk that finds few or no reports, in which case the loop would pass
    // without having checked much.
    EXPECT_GT(loaded, 100);
}

}  // namespace

namespace {

TEST(PipedXml, ADocumentFromAPipeIsReadWhole) {
    // A pipe has no size to bound the tree by; a document larger than the allowance for
    // entity expansion must still load.
    const vxtest::TempDir dir;
    const std::string fifo = (dir.path() / "report.xml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text(20 << 20, 'x');
    // Opening a FIFO for writing blocks until someone opens it for reading, so the writer needs
    // its own thread while the load below is the reader. Closing the stream is what tells the
    // reader that the document has ended.
    std::thread writer([&] {
        std::FILE* out = std::fopen(fifo.c_str(), "w");
        std::fputs("<r>", out);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputs("</r>", out);
        std::fclose(out);
    });
    zol::XmlContext context(fifo, "", "");
    const std::string error = loadError(context);
    // Joined before the checks: a failing ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the whole program. The lambda also uses fifo and text by
    // reference.
    writer.join();
    EXPECT_EQ(error, "no error");
    ASSERT_NE(context.root(), nullptr);
    EXPECT_EQ(context.root()->text().size(), text.size());
}

}  // namespace
