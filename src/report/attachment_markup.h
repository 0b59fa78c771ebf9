// The [[ATTACHMENT|path|title]] markups a test's output uses to name files to attach.
#pragma once

#include <cstddef>
#include <string_view>

namespace zol::reporter {

struct AttachmentMarkup {
    std::string_view path;   // never empty; holds no "]" and no "|"
    std::string_view title;  // empty when the markup names none; holds no "]"
};

// The markups of a text from left to right, in one pass over it. Markup that does not close
// with "]]" stays text; a markup never overlaps the one before it.
class AttachmentMarkups {
public:
    explicit AttachmentMarkups(std::string_view text) : text_(text) {}

    // The next markup into `markup`; false when the text holds no more.
    bool next(AttachmentMarkup& markup);

private:
    std::string_view text_;
    std::size_t at_ = 0;
    // The first "]" or "|", and the first "]", at or after the places last asked about: the
    // places only move forward, so every byte is searched once.
    std::size_t stop_ = 0;
    std::size_t close_ = 0;
};

}  // namespace zol::reporter
