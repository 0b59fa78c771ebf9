// Whether the git repository a file lies in tracks it.
#pragma once

#include <string>

namespace zol {

struct GitTracking {
    enum class Answer {
        untracked,   // no git repository lies around the file, or git answers that it does not track it
        tracked,     // git answers that it does
        no_git,      // git could not be run (not found in PATH, or not executable)
        git_failed,  // git ran but gave no answer (a variable of the user's misleads it, it ends by a signal)
        // git gave no answer, and the checkout, or its .git, belongs to another user: git refuses such
        // a repository ("dubious ownership") for this user, whatever the user may read of it.
        another_owner,
    };
    Answer answer = Answer::untracked;
    // git's own first line of error for git_failed and another_owner ("detected dubious ownership in
    // repository at '/w'"), without its "fatal: " tag; may be empty.
    std::string gitReason;
    // The folder that holds the repository's .git, for another_owner.
    std::string checkout;

    // Anything but an answer that the repository does not track the file leaves that open.
    bool mayBeTracked() const { return answer != Answer::untracked; }
};

// Asks git in the repository that lies along the file's real path (as git finds it, through every
// link on the way). git reads none of the user's or the system's settings for the question.
GitTracking askGitTracking(const std::string& file);

}  // namespace zol
