// The signals that end the run, and the lock under which the lists their handler reads (the
// files to remove, the children to pass the signal on to) change.
#pragma once

#include <csignal>

namespace zol {

inline constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// kExitSignals as a signal set.
sigset_t exitSignalSet();

// Held while a list the exit handler reads changes. The exit signals wait in this thread
// meanwhile, and nothing done under it allocates or takes another lock, so the handler, waiting
// for it on the main thread, never waits for something the code it interrupted holds.
class ExitSignalLock {
public:
    ExitSignalLock();
    ~ExitSignalLock();
    ExitSignalLock(const ExitSignalLock&) = delete;
    ExitSignalLock& operator=(const ExitSignalLock&) = delete;

private:
    sigset_t saved_;
};

// The lists are doubly linked through `previous` and `next`, so a node leaves in constant time;
// both changes are made under the lock.
template <class Node>
void linkNode(Node*& head, Node* node) {
    node->previous = nullptr;
    node->next = head;
    if (head) head->previous = node;
    head = node;
}

template <class Node>
void unlinkNode(Node*& head, Node* node) {
    (node->previous ? node->previous->next : head) = node->next;
    if (node->next) node->next->previous = node->previous;
}

// For the exit handler (async-signal-safe): takes the lock and never gives it back, as the run
// ends there.
void takeExitSignalLockForGood();

}  // namespace zol
