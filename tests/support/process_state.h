// What the system shows of a process by its id: its state letter, and whether it has ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vxtest {

// The state letter of /proc/<pid>/stat ('R', 'S', 'T' for stopped, 'Z' for a zombie ...), or
// 0 when no such process exists.
char processState(pid_t pid);

// Waits until the process has ended (gone, or a zombie that whoever adopted it has not reaped
// yet), looking every 10 milliseconds for at most `milliseconds`: true when it has.
bool processEnds(pid_t pid, int milliseconds = 5000);

// The processes, zombies aside, whose environment holds the text `entry` ("NAME=value"); a
// sandbox's own HOME finds every process a run of the client left, whatever started it.
std::vector<pid_t> processesWith(const std::string& entry);

// Waits at most `milliseconds` until no process but zombies holds `entry` in its environment;
// returns those still there then, after killing them, so that no test leaves them running.
std::vector<pid_t> processesLeftWith(const std::string& entry, int milliseconds = 2000);

}  // namespace vxtest
