// Whether the git repository a file lies in tracks it.
#pragma once

#include <string>

namespace zol {

struct GitTracking {
    enum class Answer {
        untracked,   // no git repository lies around the file, or git answers that it does not track it
        tracked,     // git answers that it does
        no_git,      // git could not be run (not found in PATH, or not executable)
        git_failed,  // git ran but gave no answer (it refuses a repository another user owns, it ends by a signal)
    };
    Answer answer = Answer::untracked;
    // git's own first line of error for git_failed ("detected dubious ownership in repository at
    // '/w'"), without its "fatal: " tag; may be empty.
    std::string gitReason;

    // Anything but an answer that the repository does not track the file leaves that open.
    bool mayBeTracked() const { return answer != Answer::untracked; }
};

// Asks git in the repository that lies along the file's real path (as git finds it, through every
// link on the way). git reads none of the user's or the system's settings for the question.
GitTracking askGitTracking(const std::string& file);

}  // namespace zol
