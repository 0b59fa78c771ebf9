/*
 * Reads process states and environments from /proc and builds two polling waits on them. Both
 * waits look first and sleep afterwards, so a limit of 0 still gives one look. The time counted is
 * the sleeps alone, so a wait can last somewhat longer than its limit.
 */
#include "support/process_state.h"

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace vxtest {

char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content;
    if (!std::getline(stat, content)) return 0;
    // The name in parentheses may hold anything; the state follows the last ')'.
    const auto close = content.rfind(')');
    // For "42 (a) b) S 1" the last ')' is the one before " S", and two places on stands the S.
    return close != std::string::npos && close + 2 < content.size() ? content[close + 2] : 0;
}

bool processEnds(pid_t pid, int milliseconds) {
    for (int waited = 0;; waited += 10) {
        const char state = processState(pid);
        if (state == 0 || state == 'Z') return true;
        if (waited >= milliseconds) return false;
        ::usleep(10000);
    }
}

std::vector<pid_t> processesWith(const std::string& entry) {
    std::vector<pid_t> found;
    boost::system::error_code error;
    // The error_code forms end the walk quietly instead of throwing when /proc can't be read.
    for (boost::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (pid == ::getpid()) continue;
        std::ifstream environ(it->path() / "environ", std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
        // Entries are separated by NUL bytes and compared whole. A match breaks with start inside
        // the content; without one, or with an unreadable environ, start ends at or past its size.
        std::size_t start = 0;
        for (std::size_t end; start < content.size(); start = end + 1) {
            end = content.find('\0', start);
            if (end == std::string::npos) end = content.size();
            if (content.compare(start, end - start, entry) == 0) break;
        }
        const char state = processState(pid);
        if (start < content.size() && state != 0 && state != 'Z') found.push_back(pid);
    }
    return found;
}

std::vector<pid_t> processesLeftWith(const std::string& entry, int milliseconds) {
    for (int waited = 0;; waited += 10) {
        std::vector<pid_t> left = processesWith(entry);
        if (left.empty() || waited >= milliseconds) {
            // The ids returned are those just sent SIGKILL; nothing here waits for them to go.
            for (const pid_t pid : left) ::kill(pid, SIGKILL);
            return left;
        }
        ::usleep(10000);
    }
}

}  // namespace vxtest
