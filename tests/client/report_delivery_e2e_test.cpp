// The built client delivering its report where the user points it: its own standard output, a
// descriptor it was given, a list of entries from a pipe, a file it makes itself, a file written in
// place while a signal comes, a file with an ACL, and a link into a folder that is not there.
#include "support/client_sandbox.h"
#include "support/run_program.h"
#include "support/small_filesystem.h"
#include "support/temp_dir.h"
#include "support/uploaded_report.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::ProgramResult;

const std::string kExample = std::string(VX_SOURCE_DIR) + "/examples/gtest.xml";
const std::string kRunnerDir = std::string(VX_TEST_DATA_DIR) + "/gavrel";

std::size_t casesIn(const std::string& report) {
    vxtest::UploadedReport read;
    vxtest::readUploaded(report, read);
    return static_cast<std::size_t>(vxtest::countCases(read.root).total);
}

bool isWholeReport(const std::string& text) {
    return boost::algorithm::starts_with(text, "<?xml") && boost::algorithm::ends_with(text, "</reporter>\n");
}

// A JUnit file of `count` passed cases.
std::string manyCases(int count) {
    std::string text = "<testsuites><testsuite name=\"many\">";
    for (int i = 0; i < count; ++i)
        text += "<testcase classname=\"many.Cases\" name=\"case number " + std::to_string(i) + "\" time=\"0.001\"/>";
    return text + "</testsuite></testsuites>";
}

class ReportDelivery : public testing::Test, protected vxtest::ClientSandbox {
protected:
    fs::path schema = dir.write("work/schema.json", "{}\n");
    std::string runnerResult = vxtest::readFile(kRunnerDir + "/result.xml");

    // Runs the client through `sh -c script`, the client's command line being "$@".
    ProgramResult throughShell(const std::string& script, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& extraEnv = {}) const {
        std::vector<std::string> words = {"-c", script, "sh", VX_CLIENT_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env = extraEnv;
        env.push_back("GAVREL_DIR=" + kRunnerDir);
        return runIn("/bin/sh", words, env);
    }

    std::size_t exampleCases() const {
        const fs::path reference = dir.path() / "reference.xml";
        EXPECT_EQ(runIn(VX_CLIENT_BINARY, {"push", kExample, "file://" + reference.string()}).status, 0);
        const std::size_t cases = casesIn(vxtest::readFile(reference));
        fs::remove(reference);
        return cases;
    }

    // The report the client says it kept, which the test then removes.
    static bool keptReport(const ProgramResult& result) {
        const std::string lead = "The report stays in ";
        const auto at = result.out.find(lead);
        if (at == std::string::npos) return false;
        const auto start = at + lead.size();
        const fs::path kept = result.out.substr(start, result.out.find('\n', start) - start);
        const bool whole = fs::exists(kept) && isWholeReport(vxtest::readFile(kept));
        fs::remove(kept);
        return whole;
    }
};

// With the report on the client's own standard output, by any of its names, that output holds
// the report alone: the client's lines, its metrics among them, go to standard error.
TEST_F(ReportDelivery, ReportOnTheClientsOwnOutputIsTheOutputAlone) {
    const std::size_t cases = exampleCases();
    const fs::path out = work / "out.xml";
    for (const std::string& target : std::vector<std::string>{"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", out.string()}) {
        SCOPED_TRACE(target);
        fs::remove(out);
        const ProgramResult result = throughShell("exec \"$@\" > \"$OUT\"",
                                                  {"push", "--metrics", kExample, "file://" + target}, {"OUT=" + out.string()});
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string written = vxtest::readFile(out);
        EXPECT_TRUE(isWholeReport(written)) << written.substr(0, 200);
        EXPECT_EQ(casesIn(written), cases);
        EXPECT_NE(result.err.find("Aggregating content...\n"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Metric: Total push time : "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("  " + target + "\n"), std::string::npos) << result.err;
    }

    // The run's copy, and a command's output beside a push: what the runner or the command
    // prints goes with the client's lines to standard error.
    fs::remove(out);
    const ProgramResult result = throughShell(
        "exec \"$@\" > \"$OUT\"", {"run", "--metrics", "--output", "/dev/stdout", "--push", "no", "file://" + schema.string()},
        {"OUT=" + out.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(vxtest::readFile(out), runnerResult);
    EXPECT_NE(result.err.find("Metric: Total run time : "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("gavrel: running "), std::string::npos) << result.err;

    fs::remove(out);
    const ProgramResult pushed =
        throughShell("exec \"$@\" > \"$OUT\"", {"push", "-c", "echo from-the-command", kExample, "file:///dev/stdout"},
                     {"OUT=" + out.string()});
    EXPECT_EQ(pushed.status, 0) << pushed.err;
    EXPECT_TRUE(isWholeReport(vxtest::readFile(out))) << vxtest::readFile(out).substr(0, 200);
    EXPECT_NE(pushed.err.find("from-the-command\n"), std::string::npos) << pushed.err;
}

// /dev/fd/N and /proc/self/fd/N reach only a descriptor the client was started with, never one
// it opened for itself; another is an error naming it, and the report stays.
TEST_F(ReportDelivery, DescriptorTargetsAreOnlyThoseTheClientWasGiven) {
    const fs::path given = work / "given.xml";
    struct Case {
        const char* script;
        const char* target;
        bool written;
    };
    const Case cases[] = {
        {"exec \"$@\" 3> \"$GIVEN\"", "/dev/fd/3", true},
        {"exec \"$@\" 5> \"$GIVEN\"", "/proc/self/fd/5", true},
        {"exec \"$@\" 3>&-", "/dev/fd/3", false},
        {"exec \"$@\" 4>&- 5>&- 6>&- 7>&-", "/proc/self/fd/6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.target);
        fs::remove(given);
        const ProgramResult result =
            throughShell(c.script, {"push", kExample, std::string("file://") + c.target}, {"GIVEN=" + given.string()});
        if (c.written) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_TRUE(isWholeReport(vxtest::readFile(given)));
            continue;
        }
        const std::string number = std::string(c.target).substr(std::string(c.target).rfind('/') + 1);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, std::string("\nUnable to proceed. The report could not be written to \"") + c.target +
                                  "\" because it names descriptor " + number + ", which this process was not given.\n");
        EXPECT_TRUE(keptReport(result)) << result.out;
    }
}

// A list file is read as `cat` reads it: standard input that is a pipe, a socket (as Node-based CI
// tools start their children) or a device, a shell's process substitution, a FIFO whose writer
// comes a moment later. One that cannot be read says what it is.
TEST_F(ReportDelivery, ListFilesFromStreamsAndWhyOthersAreNotRead) {
    const std::size_t cases = exampleCases();
    const fs::path out = work / "out.xml";
    const fs::path fifo = work / "list.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The list is in the socket, its writing end shut, before the client starts.
    int listSocket[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, listSocket), 0);
    const std::string list = kExample + "\n";
    ASSERT_EQ(::write(listSocket[1], list.data(), list.size()), static_cast<ssize_t>(list.size()));
    ::shutdown(listSocket[1], SHUT_WR);
    ::fcntl(listSocket[0], F_SETFD, 0);
    struct Case {
        const char* name;
        std::string shell;
        std::string script;
        std::vector<std::string> arguments;
        std::size_t cases;
    };
    std::vector<Case> rows = {
        {"standard input", "/bin/sh", "printf '%s\\n' \"$REPORT\" | \"$@\"", {"push", "@/dev/stdin"}, cases},
        {"socket on standard input", "/bin/sh", "exec \"$@\" <&\"$LIST_SOCKET\"", {"push", "@/dev/stdin"}, cases},
        {"device on standard input", "/bin/sh", "exec \"$@\" </dev/null", {"push", "@/dev/stdin"}, 0},
        {"FIFO whose writer comes later", "/bin/sh", "(sleep 0.3; printf '%s\\n' \"$REPORT\" > list.fifo) & exec \"$@\"",
         {"push", "@list.fifo"}, cases},
    };
    if (fs::exists("/bin/bash"))
        rows.push_back({"process substitution", "/bin/bash",
                        "c=$1; shift; \"$c\" \"$1\" @<(printf '%s\\n' \"$REPORT\") \"$2\"", {"push"}, cases});
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(out);
        std::vector<std::string> words = {"-c", row.script, "sh", VX_CLIENT_BINARY};
        words.insert(words.end(), row.arguments.begin(), row.arguments.end());
        words.push_back("file://" + out.string());
        const ProgramResult result =
            runIn(row.shell, words, {"REPORT=" + kExample, "LIST_SOCKET=" + std::to_string(listSocket[0])});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.find("Error:"), std::string::npos) << result.out;
        EXPECT_EQ(casesIn(vxtest::readFile(out)), row.cases);
    }
    ::close(listSocket[0]);
    ::close(listSocket[1]);

    fs::create_directories(work / "folder");
    const ProgramResult result = runIn(VX_CLIENT_BINARY, {"push", "@folder", "@missing", "file://" + out.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Error: inaccessible file \"folder\" specified! It is a folder.\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Error: inaccessible or non-existing file \"missing\" specified!\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("non-existing file \"folder\""), std::string::npos) << result.out;
}

// A file the client made for the report (here through a link to a file not there yet) is removed
// again when the disk fills up while it is written, and the message says so; the report stays.
TEST_F(ReportDelivery, AFileTheClientMadeIsRemovedWhenWritingItFails) {
    const fs::path small = dir.path() / "small";
    const vxtest::SmallFilesystem disk(small, 64 * 1024);
    if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
    disk.fillAfter("earlier.xml", "earlier");
    const fs::path input = dir.write("work/many.xml", manyCases(300));
    const fs::path link = work / "report.xml";
    fs::create_symlink(small / "new.xml", link);
    const ProgramResult result = runIn(VX_CLIENT_BINARY, {"push", input.string(), "file://" + link.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "\nUnable to proceed. The report could not be written to \"" + link.string() +
                              "\" because writing it failed: No space left on device; the part written is removed "
                              "again.\n");
    EXPECT_FALSE(fs::exists(small / "new.xml"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(keptReport(result)) << result.out;
}

// A signal sent the moment a file is seen being written ends the run only once the file is whole
// again: a user's file holds its old or its whole new content, and a file the client made is
// whole or gone. A report is written in place (the file emptied first); a configuration save
// writes its new text beside the file it replaces, which the signal then leaves behind neither
// whole nor in part.
TEST_F(ReportDelivery, ASignalWhileAFileIsWrittenLeavesItWhole) {
    const fs::path input = dir.write("work/many.xml", manyCases(60000));
    const fs::path reference = dir.path() / "reference.xml";
    ASSERT_EQ(runIn(VX_CLIENT_BINARY, {"push", input.string(), "file://" + reference.string()}).status, 0);
    const std::uintmax_t reportSize = fs::file_size(reference);
    fs::remove(reference);
    // The report's size varies by the few digits of a process id.
    const std::uintmax_t writing = reportSize - 64;

    std::string settings;
    for (int i = 0; settings.size() < 8 * 1024 * 1024; ++i)
        settings += "a.key" + std::to_string(1000000 + i) + "=" + std::string(60, 'v') + "\n";
    const fs::path linkedFile = dir.path() / "elsewhere" / "file";
    const fs::path configFile = home / "vorlandix" / "config";
    fs::create_directories(linkedFile.parent_path());
    fs::create_directories(configFile.parent_path());
    // Anything in the linked file's folder besides the file itself: the new text of a save under
    // way, or what a save left behind.
    const auto besideTheFile = [&] {
        std::vector<std::string> names;
        for (fs::directory_iterator it(linkedFile.parent_path()), end; it != end; ++it)
            if (it->path() != linkedFile) names.push_back(it->path().filename().string());
        return names;
    };

    struct Row {
        const char* name;
        std::vector<std::string> command;
        std::string earlier;  // what the linked file holds before; none: it is not there
        bool config;
    };
    const Row rows[] = {
        {"report into a linked file", {"push", input.string(), "file://" + (work / "link").string()},
         std::string(reportSize + 4096, 'o'), false},
        {"report into a file the client makes through a link", {"push", input.string(), "file://" + (work / "link").string()},
         "", false},
        {"configuration saved through a link", {"config", "space", "s"}, settings, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int seen = 0;
        for (int attempt = 0; attempt < 4 && seen == 0; ++attempt) {
            const fs::path link = row.config ? configFile : work / "link";
            fs::remove(link);
            fs::remove(linkedFile);
            if (!row.earlier.empty()) dir.write(fs::relative(linkedFile, dir.path()).string(), row.earlier);
            ::chmod(linkedFile.c_str(), 0600);
            fs::create_symlink(linkedFile, link);
            vxtest::StartedProgram client = startIn(VX_CLIENT_BINARY, row.command);
            const bool underWay = client.runningWhen([&] {
                boost::system::error_code error;
                if (!row.config) {
                    const std::uintmax_t size = fs::file_size(linkedFile, error);
                    return !error && size < writing;
                }
                for (const std::string& name : besideTheFile())
                    if (name.starts_with(".") && fs::file_size(linkedFile.parent_path() / name, error) > 0 && !error)
                        return true;
                return false;
            });
            if (underWay) {
                client.signal(SIGTERM);
                ++seen;
            }
            const ProgramResult result = client.wait();
            EXPECT_TRUE(result.status == 0 || result.status == 128 + SIGTERM) << result.status << result.err;
            if (row.config) {
                const std::string now = vxtest::readFile(linkedFile);
                EXPECT_TRUE(now == row.earlier || now == row.earlier + "remote.space=s\n") << now.size();
                EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
            } else if (!fs::exists(linkedFile)) {
                EXPECT_TRUE(row.earlier.empty());
            } else {
                const std::string now = vxtest::readFile(linkedFile);
                EXPECT_TRUE(now == row.earlier || (isWholeReport(now) && now.size() > writing)) << now.size();
            }
            EXPECT_TRUE(fs::is_symlink(link));
        }
        if (seen == 0) std::cout << row.name << ": the write was never seen under way\n";
    }
}

// A file with an access ACL or attributes of its own keeps them: it is written in place, and its
// group bits (an ACL's mask) stay as they were.
TEST_F(ReportDelivery, AFileWithAnAclOrAttributesKeepsThem) {
    // system.posix_acl_access for user::rw-, user:65534:rw-, group::r--, mask::rw-, other::---.
    const auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(&bytes[0], &tag, 2);
        std::memcpy(&bytes[2], &permissions, 2);
        std::memcpy(&bytes[4], &id, 4);
        return bytes;
    };
    const std::uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), 4);
    acl += entry(0x01, 6, ~0u) + entry(0x02, 6, 65534) + entry(0x04, 4, ~0u) + entry(0x10, 6, ~0u) + entry(0x20, 0, ~0u);
    struct Attribute {
        const char* name;
        std::string value;
    };
    const Attribute attributes[] = {{"system.posix_acl_access", acl}, {"user.origin", "nightly build"}};
    struct Way {
        const char* name;
        std::function<std::vector<std::string>(const fs::path&)> command;
        std::function<bool(const std::string&)> written;
    };
    const Way ways[] = {
        {"push", [](const fs::path& target) { return std::vector<std::string>{"push", kExample, "file://" + target.string()}; },
         isWholeReport},
        {"run --output",
         [this](const fs::path& target) {
             return std::vector<std::string>{"run", "--output", target.string(), "--push", "no", "file://" + schema.string()};
         },
         [this](const std::string& text) { return text == runnerResult; }},
    };
    const fs::path target = work / "out" / "report.xml";
    fs::create_directories(target.parent_path());
    int skipped = 0;
    for (const Attribute& attribute : attributes) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(attribute.name) + ", " + way.name);
            fs::remove(target);
            dir.write(fs::relative(target, dir.path()).string(), "earlier content");
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
            if (::setxattr(target.c_str(), attribute.name, attribute.value.data(), attribute.value.size(), 0) != 0) {
                std::cout << attribute.name << " left out: the file system refused it: " << std::strerror(errno) << "\n";
                ++skipped;
                continue;
            }
            struct stat before {};
            ASSERT_EQ(::stat(target.c_str(), &before), 0);
            const ProgramResult result = runIn(VX_CLIENT_BINARY, way.command(target), {"GAVREL_DIR=" + kRunnerDir});
            EXPECT_EQ(result.status, 0) << result.out << result.err;
            EXPECT_TRUE(way.written(vxtest::readFile(target)));
            struct stat after {};
            ASSERT_EQ(::stat(target.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            std::string kept(attribute.value.size() + 16, '\0');
            const ssize_t size = ::getxattr(target.c_str(), attribute.name, kept.data(), kept.size());
            ASSERT_GE(size, 0) << std::strerror(errno);
            kept.resize(static_cast<std::size_t>(size));
            EXPECT_EQ(kept, attribute.value);
        }
    }
    if (skipped == 2 * 2) GTEST_SKIP() << "the file system here keeps no extended attributes";
}

// A link whose file lies in a folder that is not there: the message names that folder.
TEST_F(ReportDelivery, ALinkIntoAMissingFolderNamesTheFolder) {
    const fs::path missing = dir.path() / "none" / "deeper";
    const fs::path link = work / "link.xml";
    fs::create_symlink(missing / "report.xml", link);
    const ProgramResult pushed = runIn(VX_CLIENT_BINARY, {"push", kExample, "file://" + link.string()});
    EXPECT_EQ(pushed.status, 2);
    EXPECT_EQ(pushed.err, "\nUnable to proceed. The report could not be written to \"" + link.string() +
                              "\" because the folder \"" + missing.string() + "\" does not exist.\n");
    EXPECT_TRUE(keptReport(pushed)) << pushed.out;

    const ProgramResult ran = runIn(VX_CLIENT_BINARY,
                                    {"run", "--output", link.string(), "--push", "no", "file://" + schema.string()},
                                    {"GAVREL_DIR=" + kRunnerDir});
    EXPECT_NE(ran.out.find("The copy failed because the folder \"" + missing.string() + "\" does not exist.\n"),
              std::string::npos)
        << ran.out;
    EXPECT_FALSE(fs::exists(dir.path() / "none"));
}

}  // namespace
