// The built client run as a process against the fake results server.
#include "support/client_sandbox.h"
#include "support/fake_server.h"
#include "support/linked_twins.h"
#include "support/run_program.h"
#include "support/scoped_umask.h"
#include "support/small_filesystem.h"
#include "support/temp_dir.h"
#include "support/test_names.h"
#include "support/user_file_modes.h"
#include "xml/xml_context.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::Answer;
using vxtest::ProgramResult;

const std::string kExamples = std::string(VX_SOURCE_DIR) + "/examples/";

// What a reporter XML document holds, as far as these tests look.
struct ReportFacts {
    std::map<std::string, int> casesByStatus;
    std::vector<std::string> topSuites;
    std::string environmentDescription;
    std::map<std::string, std::string> rootCustomData;
    std::vector<std::string> environmentComments;  // "LABEL: text", the client version left out
    int invalidCases = 0;
};

void collect(const zol::XmlElement& element, ReportFacts& facts, int depth, bool invalid) {
    for (const zol::XmlElement& child : element.children()) {
        const std::string name = child.findAttribute("name") ? std::string(child.findAttribute("name")->value()) : "";
        if (child.name() == "test_case") {
            ++facts.casesByStatus[std::string(child.findAttribute("status")->value())];
            if (invalid) ++facts.invalidCases;
        } else if (child.name() == "test_suite") {
            if (depth == 0) facts.topSuites.push_back(name);
            collect(child, facts, depth + 1, name == "~invalid~");
        } else if (child.name() == "annotation" && depth == 0 && name.rfind("Environment-", 0) == 0) {
            if (const zol::XmlAttribute* description = child.findAttribute("description"))
                facts.environmentDescription = std::string(description->value());
            for (const zol::XmlElement& comment : child.children())
                if (comment.name() == "comment" && comment.findAttribute("label")->value() != "Client version")
                    facts.environmentComments.push_back(std::string(comment.findAttribute("label")->value()) + ": " +
                                                        std::string(comment.text()));
        } else if (child.name() == "custom_data" && depth == 0) {
            facts.rootCustomData[name] = std::string(child.text());
        }
    }
}

ReportFacts readReport(const std::string& xml) {
    zol::XmlContext context("report.xml", "", "");
    ReportFacts facts;
    collect(context.loadText(xml), facts, 0, false);
    return facts;
}

class PushToServer : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::FakeServer fake;

    void SetUp() override {
        fake.on("GET", "/api/projects/proj/spaces/team",
                Answer::json(200, R"({"id":12,"latest_result_set_id":5,"active_result_set_id":5})"));
        fake.on("PUT", "/api/files", Answer::json(201, R"({"id":77})"));
        fake.on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99})"));
        fake.on("GET", "/api/spaces/12/result_sets/nightly", Answer::json(200, R"({"id":55,"commit_id":"abc"})"));
        fake.on("PUT", "/api/spaces/12/result_sets/*", Answer::withStatus(205));
    }

    ProgramResult run(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv = {}) const {
        return runIn(VX_CLIENT_BINARY, arguments, extraEnv);
    }

    // The space URL with the given user part ("user:password@" or "") and a suffix.
    std::string spaceUrl(const std::string& suffix = "", const std::string& credentials = vxtest::kServerLogin) const {
        return "http://" + credentials + "127.0.0.1:" + std::to_string(fake.port()) + "/proj/team" + suffix;
    }

    std::string uploadedReport() const {
        const std::optional<vxtest::RecordedRequest> upload = fake.findRequest("PUT", "/api/files");
        return upload ? upload->body : std::string();
    }

    boost::json::value sentJson(const std::string& method, const std::string& path) const {
        const std::optional<vxtest::RecordedRequest> request = fake.findRequest(method, path);
        if (!request) return nullptr;
        return boost::json::parse(request->body);
    }

    std::vector<fs::path> leftReports() const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
            if (entry.path().filename().string().rfind("vorlandix.result-", 0) == 0) found.push_back(entry.path());
        return found;
    }

    std::string lastLine(const std::string& text) const {
        std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
        return trimmed.substr(trimmed.rfind('\n') + 1);
    }

    std::string server() const { return fake.url(); }
};

TEST_F(PushToServer, FullPushUploadsTheReportAndCreatesACompleteResultSet) {
    // By a short name: the recorded command line shortens a long one, wherever the checkout lies.
    dir.write("work/gtest.xml", vxtest::readFile(kExamples + "gtest.xml"));
    const ProgramResult result = run({"push", "gtest.xml", spaceUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team", "PUT /api/files",
                                                        "POST /api/spaces/12/result_sets"}));
    EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets"),
              boost::json::parse(R"({"name":"","data":{"path":"","file_id":77},"complete":1})"));
    const std::optional<vxtest::RecordedRequest> upload = fake.findRequest("PUT", "/api/files");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->header("Content-Type"), "text/xml");
    EXPECT_EQ(upload->header("Authorization"), "Basic dXBsb2FkZXI6VHE4dk16M0t3Ujd4THAyTg==");
    const ReportFacts facts = readReport(upload->body);
    EXPECT_EQ(facts.environmentDescription, "push \"gtest.xml\" ?full#");
    EXPECT_NE(result.out.find("Aggregating content..."), std::string::npos);
    EXPECT_NE(result.out.find("Uploading to Vorlandix (" + server() + "/projects/proj/spaces/team)..."), std::string::npos);
    EXPECT_EQ(lastLine(result.out), "  " + server() + "/spaces/12/result_sets/99");
    EXPECT_TRUE(leftReports().empty());
    EXPECT_EQ(result.err, "");
}

TEST_F(PushToServer, StartWithANameAndAFolderPath) {
    const ProgramResult result = run({"push", kExamples + "gtest.xml", spaceUrl("?start#nightly/unit/fast")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets"),
              boost::json::parse(R"({"name":"nightly","data":{"path":"/unit/fast","file_id":77},"complete":0})"));
}

TEST_F(PushToServer, AddAndFinishUpdateTheNamedOrLatestResultSet) {
    ProgramResult result = run({"push", kExamples + "gtest.xml", spaceUrl("?add#nightly")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team",
                                                        "GET /api/spaces/12/result_sets/nightly", "PUT /api/files",
                                                        "PUT /api/spaces/12/result_sets/55"}));
    EXPECT_EQ(sentJson("PUT", "/api/spaces/12/result_sets/55"),
              boost::json::parse(R"({"data":{"path":"","file_id":77},"complete":0})"));
    EXPECT_EQ(lastLine(result.out), "  " + server() + "/spaces/12/result_sets/55");

    fake.clearRequests();
    result = run({"push", kExamples + "gtest.xml", spaceUrl("?finish#/smoke")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team", "PUT /api/files",
                                                        "PUT /api/spaces/12/result_sets/5"}));
    EXPECT_EQ(sentJson("PUT", "/api/spaces/12/result_sets/5"),
              boost::json::parse(R"({"data":{"path":"/smoke","file_id":77},"complete":1})"));
}

TEST_F(PushToServer, AddWithoutAResultSetFailsBeforeUploading) {
    fake.on("GET", "/api/projects/proj/spaces/team", Answer::json(200, R"({"id":12,"latest_result_set_id":null})"));
    fake.on("GET", "/api/spaces/12/result_sets/nightly", Answer::json(404, R"({"message":"Result set not found"})"));
    ProgramResult result = run({"push", kExamples + "gtest.xml", spaceUrl("?add")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Unable to proceed. Unable to find a result set to update"), std::string::npos) << result.err;
    result = run({"push", kExamples + "gtest.xml", spaceUrl("?finish#nightly")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Unable to find \"nightly\" result set to update. HTTP GET failed: [404] Result set not found"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fake.findRequest("PUT", "/api/files"));
}

// Ids go into request paths exactly as the server wrote them: digits of any length, or a
// string; a number with a sign, fraction or exponent is no id at all.
TEST_F(PushToServer, ServerIdsAreTakenAsTheirExactDigits) {
    const std::string big = "12345678901234567890123";
    const struct {
        const char* name;
        std::string spaceAnswer;
        std::string resultSetAnswer;
        std::string created;  // the POST path, or the error that ends the push
        std::string shown;    // the result set's address printed last
    } cases[] = {
        {"long_digits", R"({"id":)" + big + "}", R"({"id":98765432109876543210})", "/api/spaces/" + big + "/result_sets",
         "/spaces/" + big + "/result_sets/98765432109876543210"},
        {"string", R"({"id":"sp-1"})", R"({"id":"rs-2"})", "/api/spaces/sp-1/result_sets", "/spaces/sp-1/result_sets/rs-2"},
        {"fraction", R"({"id":7.5})", "", "Invalid server response - empty Space ID returned.", ""},
        {"negative", R"({"id":-7})", "", "Invalid server response - empty Space ID returned.", ""},
        {"exponent", R"({"id":1e3})", "", "Invalid server response - empty Space ID returned.", ""},
        {"result_set_fraction", R"({"id":12})", R"({"id":99.0})", "Invalid server response - empty Result Set ID returned.",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearRequests();
        fake.on("GET", "/api/projects/proj/spaces/team", Answer::json(200, c.spaceAnswer));
        fake.on("POST", "/api/spaces/*", Answer::json(201, c.resultSetAnswer));
        const ProgramResult result = run({"push", spaceUrl()});
        if (c.shown.empty()) {
            EXPECT_EQ(result.status, 2);
            EXPECT_TRUE(boost::algorithm::ends_with(result.err, ". " + c.created + "\n")) << result.err;
            if (c.resultSetAnswer.empty()) {
                EXPECT_EQ(fake.requestLines().size(), 1u);
            }
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(fake.requestLines().back(), "POST " + c.created);
        EXPECT_EQ(lastLine(result.out), "  " + server() + c.shown);
    }
}

TEST_F(PushToServer, CredentialsFromEachSource) {
    const std::string configFile = (home / "vorlandix" / "config").string();
    struct Source {
        const char* name;
        std::vector<std::string> env;
        std::string urlCredentials;
        std::string configText;
        std::string netrc;
        std::string expected;  // the Authorization header
    };
    const Source sources[] = {
        {"url", {"VORLANDIX_TOKEN=tok:en"}, "alice:pw@", "", "", "Basic YWxpY2U6cHc="},
        {"token", {"VORLANDIX_TOKEN=bot:pa:ss"}, "", "ci.api=key\n", "", "Basic Ym90OnBhOnNz"},
        {"ci_api", {}, "", "ci.api=key\n", "", "Basic YnVpbGQtYm90OmtleQ=="},
        {"netrc", {}, "", "", "machine 127.0.0.1:" + std::to_string(fake.port()) + " login nu password np\n",
         "Basic bnU6bnA="},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        fs::remove(home / ".netrc");
        fs::remove(configFile);
        if (!source.configText.empty()) dir.write("home/vorlandix/config", source.configText);
        if (!source.netrc.empty()) {
            dir.write("home/.netrc", source.netrc);
            fs::permissions(home / ".netrc", fs::perms::owner_read | fs::perms::owner_write);
        }
        fake.clearRequests();
        const ProgramResult result = run({"push", spaceUrl("?full#x", source.urlCredentials)}, source.env);
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        ASSERT_FALSE(fake.requests().empty());
        EXPECT_EQ(fake.requests().front().header("Authorization"), source.expected);
    }
}

TEST_F(PushToServer, ConfiguredCiBuildOpensAndAddsToItsResultSet) {
    dir.write("home/vorlandix/config", "remote.domain=" + server() + "\nremote.project=proj\nremote.space=team\n"
                                      "ci.build=7\nci.url=https://ci.example/b/7\n");
    fake.on("GET", "/api/spaces/12/result_sets/build.7", Answer::json(200, R"({"id":70})"));
    ProgramResult result = run({"push", "?start"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requests().front().queryValue("ci_build"), "7");
    EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets"),
              boost::json::parse(R"({"name":"build.7","build_url":"https://ci.example/b/7","complete":0})"));

    fake.clearRequests();
    result = run({"push", kExamples + "gtest.xml", "#/unit"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team",
                                                        "GET /api/spaces/12/result_sets/build.7", "PUT /api/files",
                                                        "PUT /api/spaces/12/result_sets/70"}));
    EXPECT_EQ(sentJson("PUT", "/api/spaces/12/result_sets/70"),
              boost::json::parse(R"({"data":{"path":"/unit","file_id":77},"complete":0})"));

    // Another space is outside the rule: a missing mode is a full push there.
    fake.on("GET", "/api/projects/proj/spaces/other", Answer::json(200, R"({"id":13})"));
    fake.on("POST", "/api/spaces/13/result_sets", Answer::json(201, R"({"id":1})"));
    fake.clearRequests();
    result = run({"push", "proj/other"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(sentJson("POST", "/api/spaces/13/result_sets"), boost::json::parse(R"({"name":"","complete":1})"));
}

TEST_F(PushToServer, DryRunSendsNothingAndKeepsTheReport) {
    const ProgramResult result = run({"push", "--dry", kExamples + "gtest.xml", spaceUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestCount(), 0u);
    const std::vector<fs::path> reports = leftReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(lastLine(result.out), "  " + reports.front().string());
    EXPECT_EQ(fs::status(reports.front()).permissions() & fs::perms::all_all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(readReport(vxtest::readFile(reports.front())).environmentDescription.find("?full#"), std::string::npos);

    // Nothing to aggregate: no request either, and no file.
    fs::remove(reports.front());
    EXPECT_EQ(run({"push", "--dry", spaceUrl("?start")}).status, 0);
    EXPECT_EQ(fake.requestCount(), 0u);
    EXPECT_TRUE(leftReports().empty());
}

TEST_F(PushToServer, FileUrlGetsACopyAndNoRequest) {
    const fs::path target = dir.path() / "out" / "report.xml";
    fs::create_directories(target.parent_path());
    const ProgramResult result = run({"push", kExamples + "gtest.xml", "file://" + target.string()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestCount(), 0u);
    EXPECT_EQ(lastLine(result.out), "  " + target.string());
    const ReportFacts facts = readReport(vxtest::readFile(target));
    EXPECT_NE(facts.environmentDescription.find("gtest.xml"), std::string::npos);
    EXPECT_TRUE(leftReports().empty());
}

// A FIFO that no process reads, or a folder, cannot take the copy: the failure says so at once
// and the report is kept. A device takes it.
TEST_F(PushToServer, FileUrlThatIsNoRegularFile) {
    const fs::path fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        fs::path target;
        std::string why;
    } cases[] = {
        {fifo, "it is a FIFO that no process reads"},
        {work, "it is a folder"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = run({"push", kExamples + "gtest.xml", "file://" + c.target.string()});
        EXPECT_EQ(result.status, 2) << c.target;
        const std::vector<fs::path> reports = leftReports();
        ASSERT_EQ(reports.size(), 1u) << c.target;
        EXPECT_EQ(result.err, "\nUnable to proceed. The report could not be written to \"" + c.target.string() +
                                  "\" because " + c.why + ".\n");
        EXPECT_EQ(lastLine(result.out), "The report stays in " + reports.front().string());
        EXPECT_TRUE(fs::is_regular_file(reports.front())) << c.target;
        fs::remove(reports.front());
    }
    EXPECT_EQ(fs::status(fifo).type(), fs::fifo_file);
    // A device takes the report as `cp` would give it.
    const ProgramResult result = run({"push", kExamples + "gtest.xml", "file:///dev/null"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(leftReports().empty());
    EXPECT_EQ(fake.requestCount(), 0u);
}

// A target in a folder that is not there fails plainly, and the run says once where the report stays.
TEST_F(PushToServer, FileUrlIntoAMissingFolder) {
    const fs::path file = dir.write("work/file.txt", "");
    struct {
        fs::path target;
        std::string why;
    } cases[] = {
        {work / "missing" / "report.xml", " because the folder \"" + (work / "missing").string() + "\" does not exist."},
        {work / "missing" / "deeper" / "report.xml",
         " because the folder \"" + (work / "missing" / "deeper").string() + "\" does not exist."},
        {file / "report.xml", " because \"" + file.string() + "\" is not a folder."},
    };
    for (const auto& c : cases) {
        const ProgramResult result = run({"push", kExamples + "gtest.xml", "file://" + c.target.string()});
        EXPECT_EQ(result.status, 2) << c.target;
        const std::vector<fs::path> reports = leftReports();
        ASSERT_EQ(reports.size(), 1u) << c.target;
        EXPECT_EQ(result.err, "\nUnable to proceed. The report could not be written to \"" + c.target.string() + "\"" +
                                  c.why + "\n");
        const std::string stays = "The report stays in " + reports.front().string() + "\n";
        const std::size_t said = result.out.find(stays);
        EXPECT_NE(said, std::string::npos) << result.out;
        EXPECT_EQ(result.out.find(stays, said + 1), std::string::npos) << result.out;
        EXPECT_NE(vxtest::readFile(reports.front()).find("<reporter"), std::string::npos) << c.target;
        fs::remove(reports.front());
    }
    EXPECT_FALSE(fs::exists(work / "missing"));
    EXPECT_EQ(fake.requestCount(), 0u);
}

// A full disk fails the copy before anything at the target changes: the earlier file stays
// whole, no part of the new one is left beside it, and the report stays where the run says. A
// file written in place cannot stay whole, and the message says so.
TEST_F(PushToServer, FileUrlOnAFullDisk) {
    const fs::path small = dir.path() / "small";
    const vxtest::SmallFilesystem disk(small, 64 * 1024);
    if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
    const fs::path earlier = disk.fillAfter("report.xml", "earlier report");
    for (const fs::path& target : {earlier, small / "new.xml"}) {
        const bool wasThere = fs::exists(target);
        const ProgramResult result = run({"push", kExamples + "gtest.xml", "file://" + target.string()});
        EXPECT_EQ(result.status, 2) << target;
        EXPECT_EQ(result.err, "\nUnable to proceed. The report could not be written to \"" + target.string() +
                                  "\" because writing it failed: No space left on device" +
                                  (wasThere ? "; the file there is unchanged.\n" : ".\n"));
        const std::vector<fs::path> reports = leftReports();
        ASSERT_EQ(reports.size(), 1u) << target;
        EXPECT_EQ(lastLine(result.out), "The report stays in " + reports.front().string());
        EXPECT_NE(vxtest::readFile(reports.front()).find("</reporter>"), std::string::npos);
        fs::remove(reports.front());
        std::vector<std::string> inFolder;
        for (const fs::directory_entry& entry : fs::directory_iterator(small))
            inFolder.push_back(entry.path().filename().string());
        std::sort(inFolder.begin(), inFolder.end());
        EXPECT_EQ(inFolder, (std::vector<std::string>{"filler", "report.xml"})) << target;
    }
    EXPECT_EQ(vxtest::readFile(earlier), "earlier report");

    // A file with a second name is written in place: what it held is lost, and the message says so.
    fs::create_hard_link(earlier, small / "second-name.xml");
    std::string many = "<testsuites><testsuite name=\"many\">";
    for (int i = 0; i < 300; ++i) many += "<testcase classname=\"many\" name=\"case " + std::to_string(i) + "\"/>";
    const fs::path larger = dir.write("work/many.xml", many + "</testsuite></testsuites>");
    const ProgramResult result = run({"push", larger.string(), "file://" + earlier.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "\nUnable to proceed. The report could not be written to \"" + earlier.string() +
                              "\" because writing it failed: No space left on device; the earlier content of that "
                              "file is lost.\n");
    const std::vector<fs::path> reports = leftReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(lastLine(result.out), "The report stays in " + reports.front().string());
    EXPECT_NE(vxtest::readFile(reports.front()).find("</reporter>"), std::string::npos);
    EXPECT_EQ(fs::hard_link_count(earlier), 2u);
}

// A new report is made like any file the user's programs make; a replaced one keeps what its
// user gave it. The report in the temporary folder stays private.
TEST_F(PushToServer, FileUrlModes) {
    vxtest::expectUserFileModes(work, [&](const fs::path& target) {
        return run({"push", kExamples + "gtest.xml", "file://" + target.string()}).status;
    });
    const vxtest::ScopedUmask mask(002);
    ASSERT_EQ(run({"push", "--dry", kExamples + "gtest.xml", "file://" + (work / "x.xml").string()}).status, 0);
    ASSERT_EQ(leftReports().size(), 1u);
    EXPECT_EQ(fs::status(leftReports().front()).permissions() & fs::perms::all_all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A run leaves no report in the temporary folder unless it says that the report stays there.
TEST_F(PushToServer, NoStrayReportWhenThereIsNothingToAggregate) {
    struct {
        std::string name;
        std::vector<std::string> arguments;
        fs::path written;  // the target file the run writes, if any
    } cases[] = {
        {"dry to a space", {"push", "--dry", spaceUrl("?start")}, {}},
        {"dry to a file in the temporary folder", {"push", "--dry", "file://" + (tmp / "x.xml").string()}, {}},
        {"dry to a file elsewhere", {"push", "--dry", "file://" + (work / "x.xml").string()}, {}},
        {"to a file in the temporary folder", {"push", "file://" + (tmp / "x.xml").string()}, tmp / "x.xml"},
        {"to a file elsewhere", {"push", "file://" + (work / "x.xml").string()}, work / "x.xml"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.status, 0) << c.name << result.out << result.err;
        EXPECT_TRUE(leftReports().empty()) << c.name;
        EXPECT_EQ(result.out.find("stays"), std::string::npos) << c.name;
        EXPECT_EQ(fs::exists(tmp / "x.xml"), c.written == tmp / "x.xml") << c.name;
        EXPECT_EQ(fs::exists(work / "x.xml"), c.written == work / "x.xml") << c.name;
        if (!c.written.empty()) fs::remove(c.written);
    }
    EXPECT_EQ(fake.requestCount(), 0u);
}

TEST_F(PushToServer, NoEntriesCreatesTheResultSetWithoutData) {
    ProgramResult result = run({"push", spaceUrl("?start#build.7")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team", "POST /api/spaces/12/result_sets"}));
    EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets"), boost::json::parse(R"({"name":"build.7","complete":0})"));
    EXPECT_EQ(result.out.find("Aggregating"), std::string::npos);
    EXPECT_TRUE(leftReports().empty());
}

TEST_F(PushToServer, SummaryIsCutAndShowsNoSecret) {
    std::vector<std::string> arguments = {"push", "--build-url", "https://ci:token@ci.example/b/7", "--link",
                                          "s3cr3t@codecov", "--message", "nightly run"};
    // The summary holds absolute paths, whose length depends on where the tests run: the copy's
    // name grows until the entries taken do not end right at the cut.
    fs::path example;
    for (std::string name = "gtest.xml";; name = "g" + name) {
        example = dir.path() / name;
        std::size_t taken = std::string("push ").size();
        for (int i = 0; i < 8 && taken <= 99; ++i) taken += example.string().size() + 3;
        if (taken - 1 > 100) break;
    }
    fs::copy_file(kExamples + "gtest.xml", example);
    for (int i = 0; i < 8; ++i) arguments.push_back(example.string());
    arguments.push_back(spaceUrl("?full#n"));
    const ProgramResult result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const ReportFacts facts = readReport(uploadedReport());
    const std::string& summary = facts.environmentDescription;
    const std::size_t options = summary.find(" ?full#n");
    ASSERT_NE(options, std::string::npos) << summary;
    EXPECT_EQ(options, 100u);
    EXPECT_EQ(summary.substr(50, 3), "...");
    EXPECT_EQ(summary.substr(options),
              " ?full#n --link=\"******@codecov\" --build-url=\"https://********@ci.example/b/7\"");
    for (const std::string& text : {result.out, summary}) {
        EXPECT_EQ(text.find("token@"), std::string::npos);
        EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
    }
    EXPECT_EQ(facts.rootCustomData.at("link_coverage"), "s3cr3t@codecov.io?range=70...100");
    EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets").at("description"), "nightly run");
}

TEST_F(PushToServer, BuildFactsAndTheirWarnings) {
    ProgramResult result = run({"push", "--build-status", "success", "--build-times", "60:3600", "--build-url",
                                "https://ci.example/b/7", spaceUrl("?full#n")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets"),
              boost::json::parse(R"({"name":"n","build_url":"https://ci.example/b/7","build_status":"success",)"
                                 R"("build_started_at":"1970-01-01T00:01:00Z","build_completed_at":"1970-01-01T01:00:00Z","complete":1})"));
    fake.clearRequests();
    result = run({"push", "--build-status", "passed", "--build-times", "10:5", spaceUrl("?full#n")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Warning: Invalid 'build-status' specified. See 'vorlandix help push'.\n"), std::string::npos);
    EXPECT_NE(result.out.find("Warning: Invalid 'build-times' specified. See 'vorlandix help push'.\n"), std::string::npos);
    EXPECT_EQ(sentJson("POST", "/api/spaces/12/result_sets"), boost::json::parse(R"({"name":"n","complete":1})"));
}

TEST_F(PushToServer, AFailingFileBesideAGoodOne) {
    const fs::path broken = dir.write("work/broken.xml", "<testsuite><testcase name='a'>");
    const fs::path good = dir.write("work/good.xml", R"(<?xml version="1.0"?><reporter product_version="x" schema_version="1.0"/>)");
    const ProgramResult result = run({"push", broken.string(), "missing.xml", good.string(), spaceUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Error: Invalid result file \"" + broken.string() + "\" specified! "), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Error: non-existing result file \"missing.xml\" specified!"), std::string::npos);
    const ReportFacts facts = readReport(uploadedReport());
    EXPECT_EQ(facts.invalidCases, 1);
    EXPECT_EQ(facts.casesByStatus.at("errored"), 1);
    ASSERT_EQ(facts.environmentComments.size(), 2u);
    EXPECT_EQ(facts.environmentComments[0].rfind("ERROR: Invalid result file \"" + broken.string(), 0), 0u);
    EXPECT_EQ(facts.environmentComments[1], "ERROR: Non-existing result file \"missing.xml\" specified!");
}

TEST_F(PushToServer, WildcardsAndListFiles) {
    dir.write("work/out/a/r1.xml", "<reporter product_version='x' schema_version='1.0'/>");
    dir.write("work/out/b/c++r2.xml", "<reporter product_version='x' schema_version='1.0'/>");
    dir.write("work/lists/inner.lst", "# nested\n\"${OUTDIR}/*/c++*.xml\"\n@lists/main.lst\n");
    dir.write("work/lists/main.lst", "\n[unit] $(OUTDIR)/**/r1.xml\n@lists/inner.lst\n");
    const ProgramResult result = run({"push", "--verbose", "@lists/main.lst", spaceUrl()}, {"OUTDIR=out"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::string root = work.string();
    EXPECT_NE(result.out.find(" [unit]" + root + "/out/a/r1.xml\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" " + root + "/out/b/c++r2.xml\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Error: recursive list file \"lists/main.lst\" specified!"), std::string::npos) << result.out;
    EXPECT_EQ(readReport(uploadedReport()).environmentComments,
              (std::vector<std::string>{"ERROR: Recursive list file \"lists/main.lst\" specified!"}));
}

// Each file of a pattern with a wildcard before "**" is read by its own path, not through a link
// to its folder beside it, whichever the folder lists first.
TEST_F(PushToServer, AWildcardBeforeDoubleStarReadsFilesByTheirOwnPath) {
    const std::string report = "<reporter product_version='x' schema_version='1.0'/>";
    ASSERT_TRUE(vxtest::makeLinkedTwins(work / "g", 24, {"f.xml"}, report))
        << "no link is listed before its folder, so nothing would be tested";
    const fs::path target = dir.path() / "report.xml";
    const ProgramResult result = run({"push", "--verbose", "g/*/**/f.xml", "file://" + target.string()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<std::string> read, expected;
    for (std::size_t at = result.out.find(" " + work.string() + "/g/"); at != std::string::npos;
         at = result.out.find(" " + work.string() + "/g/", at + 1))
        read.push_back(result.out.substr(at + 1, result.out.find('\n', at) - at - 1));
    for (int i = 0; i < 24; ++i) expected.push_back(work.string() + "/g/real" + std::to_string(i) + "/f.xml");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected) << result.out;
}

struct FailureCase {
    const char* name;
    const char* method;
    const char* path;
    Answer answer;
    const char* expected;  // a piece of standard error
    bool reportKept;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class PushFailures : public PushToServer, public testing::WithParamInterface<FailureCase> {};

TEST_P(PushFailures, EndWithStatusTwoAndAClearMessage) {
    const FailureCase& c = GetParam();
    fake.on(c.method, c.path, c.answer);
    const ProgramResult result = run({"push", kExamples + "gtest.xml", spaceUrl("?full#n")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("\nUnable to proceed. ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(vxtest::kServerLogin), std::string::npos);
    EXPECT_EQ(leftReports().size(), c.reportKept ? 1u : 0u);
    if (!c.reportKept) {
        EXPECT_FALSE(fake.findRequest("PUT", "/api/files"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PushFailures,
    testing::Values(
        FailureCase{"space_401_json", "GET", "/api/projects/proj/spaces/team", Answer::json(401, R"({"message":"Bad credentials"})"),
                    "Unable to access \"team\" space in \"proj\" project at Vorlandix (http://127.0.0.1:", false},
        FailureCase{"space_401_message", "GET", "/api/projects/proj/spaces/team", Answer::json(401, R"({"message":"Bad credentials"})"),
                    "with specified credentials. HTTP GET failed: [401] Bad credentials\n", false},
        FailureCase{"space_401_empty", "GET", "/api/projects/proj/spaces/team", Answer::withStatus(401),
                    "HTTP GET failed: [401] The client request contains bad syntax or cannot be fulfilled.\n", false},
        FailureCase{"space_404_json", "GET", "/api/projects/proj/spaces/team", Answer::json(404, R"({"message":"No space team"})"),
                    "HTTP GET failed: [404] No space team\n", false},
        FailureCase{"space_404_empty", "GET", "/api/projects/proj/spaces/team", Answer::withStatus(404),
                    "HTTP GET failed: [404] The client request contains bad syntax or cannot be fulfilled.\n", false},
        FailureCase{"space_html", "GET", "/api/projects/proj/spaces/team", Answer::withStatus(200, "<html/>", "text/html"),
                    "with specified credentials. Invalid server response.\n", false},
        FailureCase{"upload_500", "PUT", "/api/files", Answer::withStatus(500),
                    "HTTP PUT failed: [500] The server failed to fulfil an apparently valid request.\n", true},
        FailureCase{"upload_without_id", "PUT", "/api/files", Answer::json(201, "{}"),
                    "Invalid server response - empty File ID returned.\n", true},
        FailureCase{"create_without_id", "POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"name":"n"})"),
                    "Invalid server response - empty Result Set ID returned.\n", true},
        FailureCase{"create_200", "POST", "/api/spaces/12/result_sets", Answer::json(200, R"({"message":"Use 201"})"),
                    "HTTP POST failed: [200] Use 201\n", true}),
    vxtest::PrintedName());

TEST_F(PushToServer, RefusedConnection) {
    int port;
    {
        vxtest::FakeServer gone;
        port = gone.port();
    }
    const ProgramResult result =
        run({"push", kExamples + "gtest.xml", "http://" + vxtest::kServerLogin + "127.0.0.1:" + std::to_string(port) + "/proj/team"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Failed performing request: [7]"), std::string::npos) << result.err;
}

TEST_F(PushToServer, CommandStatusWithAFailingUpload) {
    fake.on("PUT", "/api/files", Answer::withStatus(500));
    EXPECT_EQ(run({"push", "--command", "exit 3", kExamples + "gtest.xml", spaceUrl()}).status, 3);
    EXPECT_EQ(run({"push", "--command", "exit 0", kExamples + "gtest.xml", spaceUrl()}).status, 2);
    fake.on("PUT", "/api/files", Answer::json(201, R"({"id":77})"));
    EXPECT_EQ(run({"push", "--command", "exit 4", kExamples + "gtest.xml", spaceUrl()}).status, 4);
}

TEST_F(PushToServer, UnknownModeUploadsNothing) {
    const ProgramResult result = run({"push", kExamples + "gtest.xml", spaceUrl("?bogus")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Unable to proceed. Invalid URL specified - unknown 'how' value. See 'vorlandix help push'."),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fake.findRequest("PUT", "/api/files"));
    EXPECT_TRUE(leftReports().empty());
}

}  // namespace
