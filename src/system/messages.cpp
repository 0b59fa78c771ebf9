// Masked printing of a command's lines, and processor time for the "Metric:" lines.
#include "system/messages.h"

#include "credentials/run_secrets.h"

#include <atomic>
#include <iostream>

#include <unistd.h>

namespace zol {

Messages::ShownTextBuffer::int_type Messages::ShownTextBuffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
}

std::streamsize Messages::ShownTextBuffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
}

int Messages::ShownTextBuffer::sync() {
    if (!pending_.empty()) {
        out_ << shownText(pending_);
        pending_.clear();
    }
    out_.flush();
    return out_ ? 0 : -1;
}

namespace {

std::atomic<int> gMessageDescriptor{STDOUT_FILENO};

}  // namespace

void sendMessagesToStandardError() {
    std::cout.flush();
    std::cout.rdbuf(std::cerr.rdbuf());
    gMessageDescriptor = STDERR_FILENO;
}

int messageDescriptor() noexcept { return gMessageDescriptor.load(std::memory_order_relaxed); }

double processorMilliseconds(std::clock_t since) {
    return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC * 1000;
}

}  // namespace zol
