// The exception the client throws for server, transport, file and format failures.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace zol {

// A formatted message text with its numeric code (always -1 in this program).
class Message {
public:
    Message() = default;
    virtual ~Message() = default;

    virtual std::int64_t code() const { return number_; }
    // An empty text is replaced, once, by "Unknown message (<code>)!".
    virtual const std::string& text() const;

    void setText(std::string text) { text_ = std::move(text); }

private:
    std::int64_t number_ = -1;
    mutable std::string text_;
};

class ErrorBase : public std::exception {
public:
    // The format is always interpreted: pass outside text as the argument of "%s".
    explicit ErrorBase(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ~ErrorBase() override = default;

    const char* what() const noexcept override;
    const Message& message() const { return message_; }

    // Longer texts are cut to this many characters, never inside one.
    static constexpr std::size_t kMaxTextLength = 511;

private:
    Message message_;
};

}  // namespace zol
