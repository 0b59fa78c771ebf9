// Runs a program (the built client, mostly) as a separate process with a given environment.
#pragma once

#include "support/temp_dir.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vxtest {

struct ProgramResult {
    int status = -1;  // the exit status, or 128 + the signal number for a killed process
    std::string out;
    std::string err;
};

// Where the program's standard output goes. Except for the closed pipe, what it writes there
// is kept for ProgramResult::out.
enum class ProgramOutput {
    file,
    closedPipe,  // a pipe whose reading end is closed before the program starts (`| head -0`)
    pipe,        // a pipe this process reads (`| cat`)
    socket,      // a stream socket this process reads, as a service manager's log takes output
    terminal,    // a pseudo-terminal this process reads, with line endings as written
};

// A program started by startProgram, running until wait() collects it. A program not collected
// when this goes is killed first, so a failing test leaves nothing running.
class StartedProgram {
public:
    // `drain`, when given, copies what the program writes to a pipe, socket or terminal into
    // the file of its standard output, until the last writer closes it.
    StartedProgram(pid_t pid, std::unique_ptr<TempDir> streams, std::thread drain = {});
    StartedProgram(StartedProgram&& other) noexcept;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram();

    pid_t pid() const { return pid_; }
    // Waits until `condition` holds while the program runs, looking again every millisecond:
    // true then, false when the program ended first.
    bool runningWhen(const std::function<bool()>& condition) const;
    void signal(int number) const;
    // Waits for the program's end.
    ProgramResult wait();

private:
    pid_t pid_;
    std::unique_ptr<TempDir> streams_;  // the files of standard output and error
    std::thread drain_;
};

// The texts as the null-terminated list of pointers that exec takes; they must outlive it.
std::vector<char*> pointers(const std::vector<std::string>& texts);

// Starts `program` with `arguments` and exactly the `environment` texts ("NAME=value"), in
// `workingFolder` when one is given, with /dev/null as input and the usual dispositions of
// SIGINT, SIGTERM, SIGHUP and SIGPIPE, whatever this process was given, in a session of its own
// without a controlling terminal.
StartedProgram startProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment, const std::string& workingFolder = "",
                            ProgramOutput output = ProgramOutput::file);

// The same, waiting for the program's end.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& workingFolder = "");

}  // namespace vxtest
