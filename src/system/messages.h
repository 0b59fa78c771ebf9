// Where a command prints its lines: progress, "Error: " and "Warning: " lines and metrics.
#pragma once

#include <ctime>
#include <ostream>
#include <streambuf>
#include <string>

namespace zol {

// The client passes standard output; tests pass a string stream. Everything printed through it
// shows as `shownText` shows it: no address with its credentials, no secret of the run.
class Messages {
public:
    explicit Messages(std::ostream& out) : buffer_(out), stream_(&buffer_) {}
    ~Messages() { stream_.flush(); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    void line(const std::string& text) { stream_ << text << std::endl; }
    // For text written as it comes, such as the aggregation log of a verbose push: what is
    // written reaches the output, masked, each time the stream is flushed.
    std::ostream& stream() { return stream_; }

private:
    // Holds what is written until a flush, then passes it on masked as a whole: a secret is
    // never split between two maskings.
    class ShownTextBuffer : public std::streambuf {
    public:
        explicit ShownTextBuffer(std::ostream& out) : out_(out) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        std::ostream& out_;
        std::string pending_;
    };

    ShownTextBuffer buffer_;
    std::ostream stream_;
};

// Where the client's own lines go: standard output, unless the run writes its report or result
// there. Then sendMessagesToStandardError() sends everything the client prints through std::cout
// to standard error from that moment on, so that standard output holds the report alone.
void sendMessagesToStandardError();
// The descriptor the client's lines go to now (async-signal-safe), for text written without a
// stream, such as a signal's last notes.
int messageDescriptor() noexcept;

// The processor time used since `since`, in milliseconds, as the "Metric:" lines show it.
double processorMilliseconds(std::clock_t since);

}  // namespace zol
