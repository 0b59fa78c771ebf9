// A results server on 127.0.0.1 for the growth benchmark: it gives every request the same answer,
// whose body of any size is made as it is sent, so that the server holds none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vxbench {

// The answer: `head`, then `filler` repeated until the body holds `bytes` less the tail, then
// `tail` (a body shorter than head and tail is cut).
struct ServedAnswer {
    int status = 200;
    std::string contentType;
    std::string head;
    std::string filler;
    std::string tail;
    std::uint64_t bytes = 0;
};

class AnswerServer {
public:
    explicit AnswerServer(ServedAnswer answer);
    ~AnswerServer();
    AnswerServer(const AnswerServer&) = delete;
    AnswerServer& operator=(const AnswerServer&) = delete;

    // "http://127.0.0.1:<port>" followed by the path; empty when the server could not start.
    std::string url(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vxbench
