// The conversions of text that crosses HTTP, cuts by characters, trimming and URL escaping.
#include "system/text.h"

#include <boost/algorithm/string/trim.hpp>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <locale>
#include <memory>

namespace zol {
namespace {

std::string escapePiece(std::string_view piece) {
    if (piece.empty()) return {};
    const std::string utf8 = toUtf8(piece);
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, utf8.data(), static_cast<int>(utf8.size())), &curl_free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

}  // namespace

bool takeLine(std::string_view& rest, std::string_view& line) {
    if (rest.empty()) return false;
    const std::size_t feed = rest.find('\n');
    line = rest.substr(0, feed);
    rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
    return true;
}

void skipByteOrderMark(std::istream& in) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::streambuf* buffer = in.rdbuf();
    if (!in.good() || buffer == nullptr || buffer->sgetc() != std::char_traits<char>::to_int_type(kMark[0])) return;
    // Only bytes already in the stream's buffer are taken, so each one can be put back.
    if (buffer->in_avail() < static_cast<std::streamsize>(kMark.size())) return;
    std::size_t taken = 0;
    while (taken < kMark.size() && buffer->sgetc() == std::char_traits<char>::to_int_type(kMark[taken])) {
        buffer->sbumpc();
        ++taken;
    }
    if (taken == kMark.size()) return;
    while (taken > 0) buffer->sputbackc(kMark[--taken]);
}

std::string toUtf8(std::string_view text) { return repairedUtf8(text); }
std::string toUtf8(const char* text) { return text ? repairedUtf8(text) : std::string(); }
std::string fromUtf8(std::string_view text) { return repairedUtf8(text); }
std::string fromUtf8(const char* text) { return text ? repairedUtf8(text) : std::string(); }

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

std::string escapeUrlPart(std::string_view text, const char* separators) {
    if (separators == nullptr || *separators == '\0') return escapePiece(text);
    std::string out;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (std::strchr(separators, text[pos]) == nullptr || text[pos] == '\0') continue;
        out += escapePiece(text.substr(start, pos - start));
        out.push_back(text[pos]);
        start = pos + 1;
    }
    out += escapePiece(text.substr(start));
    return out;
}

std::string trimmedLeft(const std::string& text) {
    return boost::algorithm::trim_left_copy(text, std::locale::classic());
}

std::string trimmedRight(const std::string& text) {
    return boost::algorithm::trim_right_copy(text, std::locale::classic());
}

std::string withoutLeading(const std::string& text, const char* characters) {
    const auto first = text.find_first_not_of(characters);
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string_view utf8Head(std::string_view text, std::size_t characters) {
    std::size_t end = 0;
    for (std::size_t count = 0; count < characters && end < text.size(); ++count)
        end += std::max<std::size_t>(utf8SequenceLength(text, end), 1);
    return text.substr(0, end);
}

std::string_view utf8Tail(std::string_view text, std::size_t characters) {
    std::size_t start = text.size();
    for (std::size_t count = 0; count < characters && start > 0; ++count) {
        std::size_t length = 1;
        for (std::size_t longer = 2; longer <= 4 && longer <= start; ++longer)
            if (utf8SequenceLength(text, start - longer) == longer) length = longer;
        start -= length;
    }
    return text.substr(start);
}

std::string cutWithEllipsis(std::string_view text, std::size_t characters) {
    // A text of fewer characters fits in one character less.
    if (characters > 0 && utf8Head(text, characters - 1).size() == text.size()) return std::string(text);
    return std::string(utf8Head(text, characters)) + "...";
}

}  // namespace zol
