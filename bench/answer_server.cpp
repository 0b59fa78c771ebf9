// The growth benchmark's answering server on cpp-httplib.
#include "answer_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace vxbench {

// Serves one fixed answer to GET, PUT and POST requests on a loopback port, making the body piece
// by piece. The handler sets the status and registers a content provider; httplib then calls that
// provider with an offset and a length, and it copies the matching bytes of head, filler and tail.
// The constructor binds before it starts the listening thread, so the port is known once it
// returns. The lambdas hold a raw pointer to this heap object, so the destructor has to stop and
// join the thread before the object goes.
struct AnswerServer::Impl {
    ServedAnswer answer;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // The bytes of the body from `offset` on, at most `length` of them.
    std::string piece(std::uint64_t offset, std::size_t length) const {
        const ServedAnswer& a = answer;
        const std::uint64_t end = std::min<std::uint64_t>(a.bytes, offset + length);
        const std::uint64_t headEnd = std::min<std::uint64_t>(a.bytes, a.head.size());
        // The head wins when the two overlap: with 5 bytes, a head of 4 and a tail of 3, headEnd
        // and tailStart are both 4, and only the tail's first byte is sent.
        const std::uint64_t tailStart = std::max(headEnd, a.bytes - std::min<std::uint64_t>(a.bytes, a.tail.size()));
        std::string text;
        text.reserve(end - offset);
        for (std::uint64_t at = offset; at < end;) {
            std::uint64_t count = 0;
            if (at < headEnd) {
                count = std::min(end, headEnd) - at;
                text.append(a.head, at, count);
            } else if (at >= tailStart) {
                count = end - at;
                text.append(a.tail, at - tailStart, count);
            } else {
                // The phase is counted from the end of the head, so a piece may start inside a
                // filler copy: with a head of 4 and a filler of 3, offset 8 gives 1.
                const std::uint64_t within = (at - headEnd) % a.filler.size();
                count = std::min({end, tailStart, at + a.filler.size() - within}) - at;
                text.append(a.filler, within, count);
            }
            at += count;
        }
        return text;
    }
};

AnswerServer::AnswerServer(ServedAnswer answer) : impl_(std::make_unique<Impl>()) {
    impl_->answer = std::move(answer);
    // piece() takes a remainder by the filler's size, which must not be zero.
    if (impl_->answer.filler.empty()) impl_->answer.filler.assign(1, ' ');
    Impl* self = impl_.get();
    const auto handler = [self](const httplib::Request&, httplib::Response& response) {
        response.status = self->answer.status;
        response.set_content_provider(
            self->answer.bytes, self->answer.contentType,
            [self](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // At most 64 KiB is built per call; httplib calls again with a later offset until
                // the whole length is sent.
                const std::string piece = self->piece(offset, std::min<std::size_t>(length, 1 << 16));
                return sink.write(piece.data(), piece.size());
            });
    };
    impl_->server.Get(".*", handler);
    impl_->server.Put(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    // No thread is started here, which is why the destructor tests joinable().
    if (impl_->port <= 0) return;
    impl_->thread = std::thread([self] { self->server.listen_after_bind(); });
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

AnswerServer::~AnswerServer() {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string AnswerServer::url(const std::string& path) const {
    if (impl_->port <= 0) return {};
    return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

}  // namespace vxbench
