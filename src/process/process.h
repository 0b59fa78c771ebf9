// Runs another program as a child process, optionally capturing its output and limiting its time.
//
// Programs are executed directly (never through a shell) with their arguments as given;
// only `runShellCommand` hands a text to the user's shell.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zol {

inline constexpr std::uint32_t kNoTimeLimit = 0xffffffff;
inline constexpr std::size_t kMaxProcessInput = 4096;

// Runs `program` (searched in PATH when it holds no '/') with `arguments`, and waits for it.
// With `output`, the child's standard output goes into it and its standard input is /dev/null;
// its standard error goes into `errors` when given (read apart, so that what a tool warns or
// traces never mixes with its answer), else into `output` too, in the order written. With
// `environment` (texts "name=value"), that list is the child's whole environment. A child that
// outlives `timeLimitMilliseconds` is killed with its own children. With `input` (a short text,
// such as a password, of at most kMaxProcessInput bytes), the child reads that text as its
// standard input instead, so a secret never shows on its command line.
// Result: the exit status (0 to 255); 255 when the program cannot be executed, and then
// `execError` gets the system's reason (ENOENT: not found in PATH, EACCES: found but not
// executable), else 0; -1 when the child cannot be started or awaited, or was ended by a
// signal (a time-limit kill included). The child leads a process group of its own, which a time
// limit kills, a signal that ends the client's run is passed on to (process/exit_signals.h), and
// the keeper ends when the client dies first (process/child_keeper.h). At a controlling terminal,
// a child that shares the client's standard streams (no `output`, no `input`) and has no time
// limit stays in the client's process group instead, as a command run by `sh -c` would: the
// terminal's keys and job control reach it with the client, which never changes which group owns
// the terminal; when it dies of SIGINT or SIGQUIT, the client's run ends by that signal.
int spawnProcess(const std::string& program, const std::vector<std::string>& arguments, std::ostream* output,
                 const std::vector<std::string>* environment, std::uint32_t timeLimitMilliseconds = kNoTimeLimit,
                 const std::string* input = nullptr, int* execError = nullptr, std::ostream* errors = nullptr);

// Runs `program` with `arguments`, without a time limit, for the text it prints. True when it
// exits with status 0: `output` is then its standard output; otherwise `output` is unchanged.
// Standard error is dropped, so a tool's warning never becomes part of a value read from it.
bool captureOutput(std::string& output, const std::string& program, const std::vector<std::string>& arguments);

// Runs a command text through the user's shell ($SHELL, else "sh") with "-c", sharing the
// client's standard streams. Result as for `spawnProcess`.
int runShellCommand(const std::string& command);

}  // namespace zol
