// Attachment markups found by a scan that never goes back.
#include "report/attachment_markup.h"

namespace zol::reporter {
namespace {

constexpr std::string_view kOpen = "[[ATTACHMENT|";

// The first of `characters` at or after `from`, kept in `found` for later calls with a `from`
// no smaller.
std::size_t firstOf(std::string_view text, std::string_view characters, std::size_t from, std::size_t& found)
{
    if (found != std::string_view::npos && found < from)
        found = text.find_first_of(characters, from);
    return found;
}

}  // namespace

bool AttachmentMarkups::next(AttachmentMarkup& markup)
{
    for (;;) {
        const std::size_t open = text_.find(kOpen, at_);
        if (open == std::string_view::npos)
            return false;
        const std::size_t path = open + kOpen.size();
        const std::size_t stop = firstOf(text_, "]|", path, stop_);
        // Every markup needs a "]" after its path: none here means none further on either.
        if (stop == std::string_view::npos)
            return false;
        at_ = open + 1;
        std::size_t close = stop;
        if (text_[stop] == '|') {
            close = firstOf(text_, "]", stop + 1, close_);
            if (close == std::string_view::npos)
                return false;
        }
        if (stop == path || close + 1 >= text_.size() || text_[close + 1] != ']')
            continue;
        markup.path = text_.substr(path, stop - path);
        markup.title = close == stop ? std::string_view() : text_.substr(stop + 1, close - stop - 1);
        at_ = close + 2;
        return true;
    }
}

}  // namespace zol::reporter
