// The built client writing into what the user has at a path, the way each of its writers does:
// the push's file: target, the run's --output copy and the configuration save. A rename may
// replace only a plain file of one name whose owner and mode it keeps (for the configuration also
// the file a link leads to, so that no reader finds it half written); anything else is written
// in place, and the process's own descriptors where they stand. The configuration save changes
// only its own lines of what the file held.
#include "support/client_sandbox.h"
#include "support/junit_corpus.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/uploaded_report.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using vxtest::ProgramOutput;
using vxtest::ProgramResult;

const std::string kExample = std::string(VX_SOURCE_DIR) + "/examples/gtest.xml";
const std::string kRunnerDir = std::string(VX_TEST_DATA_DIR) + "/gavrel";
constexpr uid_t kOtherUser = 4321;

enum class Way { push, run, config };
const char* const kWayNames[] = {"push to a file: URL", "run --output", "configuration save"};

struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// What a row makes at the path, and what it expects of the client's run.
struct Target {
    explicit Target(fs::path target, fs::path holder = {}, std::vector<fs::path> otherNames = {})
        : target(std::move(target)), holder(std::move(holder)), otherNames(std::move(otherNames)) {}

    fs::path target;                   // what the client is given to write
    fs::path holder;                   // the file that must hold the content; empty when a reader or the output gets it
    std::vector<fs::path> otherNames;  // further names that must show the content
    bool inPlace = false;              // the holder keeps its inode
    ProgramOutput output = ProgramOutput::file;
    // The client's command line around its own (a shell that writes before and after it, a mount).
    std::vector<std::string> before;
    bool asOtherUser = false;  // the client runs as the unprivileged user
    std::string refusal;       // why the write is refused; empty when it is done
    std::function<std::string()> received;  // what a reader got, once the client has ended
};

struct Row {
    const char* name;
    std::vector<Way> ways;
    // Makes what the user has at `path`, whose folder exists.
    std::function<Target(Way way, const fs::path& path)> make;
};

class UserFileTargets : public testing::Test, protected vxtest::ClientSandbox {
protected:
    fs::path configFile = home / "vorlandix" / "config";
    fs::path elsewhere = dir.path() / "elsewhere";
    std::size_t exampleCases = 0;
    std::string runnerResult = vxtest::readFile(kRunnerDir + "/result.xml");

    void SetUp() override {
        for (const fs::path& folder : {configFile.parent_path(), elsewhere, work / "out"}) fs::create_directories(folder);
        const fs::path reference = dir.path() / "reference.xml";
        ASSERT_EQ(runIn(VX_CLIENT_BINARY, {"push", kExample, "file://" + reference.string()}).status, 0);
        exampleCases = casesIn(vxtest::readFile(reference));
        fs::remove(reference);
        ASSERT_GT(exampleCases, 0u);
    }

    static std::size_t casesIn(const std::string& report) {
        vxtest::UploadedReport read;
        vxtest::readUploaded(report, read);
        return static_cast<std::size_t>(vxtest::countCases(read.root).total);
    }

    // Where a way is pointed at for a row that makes a file: the configuration file, or a file
    // in a folder of its own (of `name`, when given).
    fs::path pathFor(Way way, const std::string& name = "out.xml") const {
        return way == Way::config ? configFile : work / "out" / name;
    }

    std::vector<std::string> commandLine(Way way, const fs::path& target) const {
        switch (way) {
            case Way::push:
                return {"push", reachable(kExample), "file://" + target.string()};
            case Way::run:
                return {"run", "--output", target.string(), "--push", "no", "file://" + schema().string()};
            case Way::config:
                break;
        }
        return {"config", "space", "s"};
    }

    fs::path schema() const { return work / "schema.json"; }

    // The content checks of each way: the whole report, the runner's result, the settings (added
    // to what the file held, `earlier`).
    void expectContent(Way way, const std::string& text, const std::string& earlier = {}) const {
        switch (way) {
            case Way::push:
                EXPECT_TRUE(boost::algorithm::ends_with(text, "</reporter>\n")) << text.substr(0, 200);
                EXPECT_EQ(casesIn(text), exampleCases);
                return;
            case Way::run:
                EXPECT_EQ(text, runnerResult);
                return;
            case Way::config:
                EXPECT_EQ(text, earlier.empty() ? "remote.space=s\n" : earlier + "\nremote.space=s");
                return;
        }
    }

    // The part of the output a descriptor of the client got: from the start of the report or
    // result to its end (both are reporter XML).
    static std::string writtenAmong(const std::string& out) {
        const std::string end = "</reporter>\n";
        const std::size_t start = out.find("<?xml");
        const std::size_t stop = out.rfind(end);
        if (start == std::string::npos || stop == std::string::npos || stop < start) return {};
        return out.substr(start, stop + end.size() - start);
    }

    // Runs the client as the row says and checks its end where it ran.
    void runClient(Way way, const Target& setup) const {
        std::vector<std::string> command = setup.before;
        command.push_back(reachable(VX_CLIENT_BINARY));
        for (const std::string& argument : commandLine(way, setup.target)) command.push_back(argument);
        const std::vector<std::string> env = environment({"GAVREL_DIR=" + reachable(kRunnerDir)});
        ProgramResult result;
        const auto start = [&] {
            result = vxtest::startProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
                                          env, work.string(), setup.output)
                         .wait();
        };
        if (!setup.asOtherUser) {
            start();
            check(way, setup, result);
            return;
        }
        vxtest::runUnprivileged(dir.path(), [&] {
            start();
            check(way, setup, result);
        });
    }

    // The checks of one run that hold wherever the client ran.
    void check(Way way, const Target& setup, const ProgramResult& result) const {
        if (!setup.refusal.empty()) {
            EXPECT_EQ(result.status, 2) << result.out << result.err;
            EXPECT_NE(result.err.find(setup.refusal), std::string::npos) << result.err;
            return;
        }
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        if (setup.holder.empty() && !setup.received) {
            // A descriptor of the client: what the shell wrote before and after stays around it.
            EXPECT_TRUE(boost::algorithm::starts_with(result.out, "one\n")) << result.out;
            EXPECT_TRUE(boost::algorithm::ends_with(result.out, "two\n")) << result.out;
            expectContent(way, writtenAmong(result.out));
        }
    }

    // Anything the client left of its temporary files.
    std::vector<fs::path> leftovers(const fs::path& folder) const {
        std::vector<fs::path> found;
        for (const fs::path& place : {folder, tmp}) {
            if (!fs::is_directory(place)) continue;
            for (const fs::directory_entry& entry : fs::directory_iterator(place)) {
                const std::string name = entry.path().filename().string();
                if (boost::algorithm::ends_with(name, ".vorlandix") || name.rfind("vorlandix.result-", 0) == 0 ||
                    name.rfind("testrun.out-", 0) == 0)
                    found.push_back(entry.path());
            }
        }
        return found;
    }

    // Can this machine give a test a mount of its own? Empty when it can, else why not.
    std::string bindMountRefusal() const {
        const fs::path a = dir.write("probe/a", "a");
        const fs::path b = dir.write("probe/b", "b");
        std::vector<std::string> command = mountedAs(a, b);
        command.push_back("/bin/true");
        const ProgramResult probe =
            vxtest::runProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()), environment());
        fs::remove_all(dir.path() / "probe");
        return probe.status == 0 ? std::string() : "a mount of its own, which this machine refused: " + probe.err;
    }

    // The command line that runs a program with `source` mounted on `path`, in a mount namespace
    // of its own, so that nothing outlives it.
    static std::vector<std::string> mountedAs(const fs::path& source, const fs::path& path) {
        return {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                "mount --bind \"$1\" \"$2\" || exit 99; shift 2; exec \"$@\"", "sh", source.string(), path.string()};
    }
};

// A row of a name of the client's own standard output, which goes into `output` through a shell
// that writes "one" before the client and "two" after it.
std::function<Target(Way, const fs::path&)> ownDescriptor(const char* name, ProgramOutput output) {
    return [name, output](Way, const fs::path&) {
        Target setup(name);
        setup.before = {"/bin/sh", "-c", "echo one; \"$@\"; echo two", "sh"};
        setup.output = output;
        return setup;
    };
}

TEST_F(UserFileTargets, EachWriterWritesWhatTheUserHasAsItIs) {
    dir.write("work/schema.json", "{}\n");
    const bool root = ::geteuid() == 0;
    const std::string noMount = root ? bindMountRefusal() : "needs root";
    const std::vector<Way> all = {Way::push, Way::run, Way::config};
    const std::vector<Way> named = {Way::push, Way::run};  // the configuration's name is fixed
    std::thread reader;
    std::string fromFifo;
    const Row rows[] = {
        {"plain file of another user", all,
         [&](Way, const fs::path& path) {
             dir.write(fs::relative(path, dir.path()).string(), "# earlier content");
             ::chmod(path.c_str(), 0640);
             if (root) ::chown(path.c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup());
             return Target(path, path);
         }},
        {"link to a file", all,
         [&](Way way, const fs::path& path) {
             const fs::path file = dir.write("elsewhere/linked.xml", "# earlier content");
             ::chmod(file.c_str(), 0604);
             fs::create_symlink(file, path);
             Target setup(path, file);
             setup.inPlace = way != Way::config;
             return setup;
         }},
        {"file with a second name", all,
         [&](Way, const fs::path& path) {
             dir.write(fs::relative(path, dir.path()).string(), "# earlier content");
             ::chmod(path.c_str(), 0644);
             fs::create_hard_link(path, elsewhere / "second-name");
             Target setup(path, path, {elsewhere / "second-name"});
             setup.inPlace = true;
             return setup;
         }},
        {"another user's file every user may write, in a sticky folder", all,
         [&](Way way, const fs::path& path) {
             dir.write(fs::relative(path, dir.path()).string(), "# earlier content");
             ::chown(path.c_str(), kOtherUser, kOtherUser);
             ::chmod(path.c_str(), 0666);
             ::chmod(path.parent_path().c_str(), 01777);
             ::chmod(tmp.c_str(), 01777);  // for the client's own files
             Target setup(path, path);
             setup.inPlace = true;
             setup.asOtherUser = true;
             // Such a file the client does not read, nor keep its settings in.
             if (way == Way::config)
                 setup.refusal = "Unable to save the configuration file \"" + path.string() +
                                 "\" because every user may write to it.";
             return setup;
         }},
        {"file mounted on its own, as into a container", all,
         [&](Way, const fs::path& path) {
             const fs::path source = dir.write("elsewhere/mounted.xml", "# earlier content");
             dir.write(fs::relative(path, dir.path()).string(), "the mount point");
             Target setup(path, source);
             setup.inPlace = true;
             setup.before = mountedAs(source, path);
             return setup;
         }},
        {"/dev/stdout into a file", named, ownDescriptor("/dev/stdout", ProgramOutput::file)},
        {"/proc/self/fd/1 into a pipe", named, ownDescriptor("/proc/self/fd/1", ProgramOutput::pipe)},
        {"/dev/fd/1 into a socket", named, ownDescriptor("/dev/fd/1", ProgramOutput::socket)},
        {"/dev/stdout into a terminal", named, ownDescriptor("/dev/stdout", ProgramOutput::terminal)},
        {"FIFO with a reader", all,
         [&](Way, const fs::path& path) {
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             // Open before the client starts; read once a writer comes, until it has gone.
             const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             EXPECT_GE(in, 0);
             fromFifo.clear();
             reader = std::thread([&fromFifo, in] {
                 char buffer[4096];
                 for (;;) {
                     pollfd ready{in, POLLIN, 0};
                     if (::poll(&ready, 1, -1) < 0 && errno != EINTR) break;
                     const ssize_t got = ::read(in, buffer, sizeof buffer);
                     if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
                     if (got > 0) fromFifo.append(buffer, got);
                 }
                 ::close(in);
             });
             Target setup(path);
             setup.received = [&reader, &fromFifo, path] {
                 // Should the client never have written, a writer of nothing ends the reader.
                 ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
                 reader.join();
                 return fromFifo;
             };
             return setup;
         }},
        {"name of 250 bytes", named,
         [&](Way way, const fs::path&) {
             const fs::path path = pathFor(way, std::string(246, 'n') + ".xml");
             dir.write(fs::relative(path, dir.path()).string(), "# earlier content");
             ::chmod(path.c_str(), 0640);
             return Target(path, path);
         }},
    };
    int skipped = 0;
    for (const Row& row : rows) {
        for (const Way way : row.ways) {
            SCOPED_TRACE(std::string(row.name) + ", " + kWayNames[static_cast<int>(way)]);
            fs::remove_all(pathFor(way).parent_path());
            fs::remove_all(elsewhere);
            fs::create_directories(pathFor(way).parent_path());
            fs::create_directories(elsewhere);
            const Target setup = row.make(way, pathFor(way));
            const bool mounted = !setup.holder.empty() && setup.before == mountedAs(setup.holder, setup.target);
            if ((setup.asOtherUser && !root) || (mounted && !noMount.empty())) {
                if (setup.received) setup.received();
                ++skipped;
                continue;
            }
            std::optional<struct stat> earlier;
            if (!setup.holder.empty()) earlier = statusOf(setup.holder);
            runClient(way, setup);
            if (setup.received) expectContent(way, setup.received());
            EXPECT_TRUE(leftovers(setup.holder.empty() ? tmp : setup.target.parent_path()).empty());
            if (!earlier) continue;
            // The file keeps its owner and mode, and its inode where it is written in place.
            const struct stat now = statusOf(setup.holder);
            EXPECT_EQ(now.st_uid, earlier->st_uid);
            EXPECT_EQ(now.st_gid, earlier->st_gid);
            EXPECT_EQ(now.st_mode & 07777, earlier->st_mode & 07777);
            if (setup.inPlace) {
                EXPECT_EQ(now.st_ino, earlier->st_ino);
            }
            if (!setup.refusal.empty()) {
                EXPECT_EQ(vxtest::readFile(setup.holder), "# earlier content");
                continue;
            }
            expectContent(way, vxtest::readFile(setup.holder), "# earlier content");
            for (const fs::path& name : setup.otherNames) expectContent(way, vxtest::readFile(name), "# earlier content");
            if (setup.target != setup.holder && fs::is_symlink(setup.target)) {
                EXPECT_EQ(fs::read_symlink(setup.target), setup.holder);
            }
            if (mounted) {
                EXPECT_EQ(vxtest::readFile(setup.target), "the mount point");
            }
        }
    }
    if (skipped != 0)
        std::cout << skipped << " cases left out: another user's file needs root; a file mounted on its own needs "
                  << noMount << "\n";
}

}  // namespace
