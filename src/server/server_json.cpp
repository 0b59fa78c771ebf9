// Server JSON through Boost.JSON: answers parsed, bodies written member by member.
#include "server/server_json.h"

#include "credentials/run_secrets.h"
#include "system/text.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/json.hpp>
#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <string_view>

namespace json = boost::json;

namespace zol {

namespace {

// Picks one member of a top-level object out of the parser's events. Numbers arrive with the
// text the answer wrote (a value model would round an id beyond 64 bits to a double); only
// digits, an integer of any length, are kept. A key given twice keeps its last value.
class MemberFinder {
public:
    static constexpr std::size_t max_array_size = -1;
    static constexpr std::size_t max_object_size = -1;
    static constexpr std::size_t max_string_size = -1;
    static constexpr std::size_t max_key_size = -1;

    explicit MemberFinder(std::string_view key) : key_(key) {}

    std::string result() const { return topObject_ ? value_ : std::string(); }

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_object_begin(json::error_code&) {
        if (depth_ == 0) topObject_ = true;
        return nested();
    }
    bool on_object_end(std::size_t, json::error_code&) { return leave(); }
    bool on_array_begin(json::error_code&) { return nested(); }
    bool on_array_end(std::size_t, json::error_code&) { return leave(); }
    bool on_key_part(json::string_view part, std::size_t, json::error_code&) {
        if (depth_ == 1) text_.append(part.data(), part.size());
        return true;
    }
    bool on_key(json::string_view part, std::size_t, json::error_code&) {
        if (depth_ != 1) return true;
        text_.append(part.data(), part.size());
        wanted_ = text_ == key_;
        text_.clear();
        return true;
    }
    bool on_string_part(json::string_view part, std::size_t, json::error_code&) {
        if (member()) text_.append(part.data(), part.size());
        return true;
    }
    bool on_string(json::string_view part, std::size_t, json::error_code&) {
        if (!member()) return true;
        text_.append(part.data(), part.size());
        found(fromUtf8(text_));
        return true;
    }
    bool on_number_part(json::string_view part, json::error_code&) {
        if (member()) text_.append(part.data(), part.size());
        return true;
    }
    bool on_int64(std::int64_t, json::string_view part, json::error_code&) { return number(part); }
    bool on_uint64(std::uint64_t, json::string_view part, json::error_code&) { return number(part); }
    bool on_double(double, json::string_view part, json::error_code&) { return number(part); }
    bool on_bool(bool value, json::error_code&) {
        if (member()) found(value ? "true" : "false");
        return true;
    }
    bool on_null(json::error_code&) {
        if (member()) found({});
        return true;
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

private:
    // A value of the wanted member of the top-level object.
    bool member() const { return depth_ == 1 && wanted_; }
    void found(std::string value) {
        value_ = std::move(value);
        text_.clear();
        wanted_ = false;
    }
    bool nested() {
        if (member()) found({});  // an object or array is no value the client keeps
        ++depth_;
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }
    bool number(json::string_view part) {
        if (!member()) return true;
        text_.append(part.data(), part.size());
        // JSON allows no leading zeros, so digits alone are the integer's one spelling.
        found(text_.find_first_not_of("0123456789") == std::string::npos ? text_ : std::string());
        return true;
    }

    std::string key_;
    std::size_t depth_ = 0;
    bool topObject_ = false;
    bool wanted_ = false;
    std::string text_;   // the key, string or number being read
    std::string value_;  // the last value of the wanted member
};

}  // namespace

std::string jsonField(const std::string& text, const std::string& key) {
    if (text.empty() || key.empty()) return {};
    json::basic_parser<MemberFinder> parser(json::parse_options(), key);
    json::error_code error;
    const std::size_t used = parser.write_some(false, text.data(), text.size(), error);
    if (error || used != text.size()) return {};
    return parser.handler().result();
}

bool isJsonContentType(const std::string& contentType) {
    return contentType.find("application/json") != std::string::npos;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits of a "\uXXXX" escape at `at` (the backslash), or -1.
long escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

void appendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The content of a JSON string (without its quotes) with every escape JSON defines read, in any
// mix: "\/", "\n", "\u00XX", surrogate pairs. An error answer need not be valid JSON, so what no
// escape reads as (an unknown escape, a lone surrogate, a cut one) is kept as it stands.
std::string decodedJsonString(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\' || at + 1 == text.size()) {
            decoded += text[at];
            continue;
        }
        const char kind = text[at + 1];
        const std::size_t simple = std::string_view("\"\\/bfnrt").find(kind);
        if (simple != std::string_view::npos) {
            decoded += "\"\\/\b\f\n\r\t"[simple];
            ++at;
            continue;
        }
        const long unit = escapedUnit(text, at);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
            decoded += text[at];
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = escapedUnit(text, at + 6);
            if (low < 0xDC00 || low > 0xDFFF || text[at + 6] != '\\') {
                decoded += text[at];
                continue;
            }
            appendUtf8(decoded, 0x10000 + ((static_cast<unsigned long>(unit) - 0xD800) << 10) +
                                    (static_cast<unsigned long>(low) - 0xDC00));
            at += 11;
            continue;
        }
        appendUtf8(decoded, static_cast<unsigned long>(unit));
        at += 5;
    }
    return decoded;
}

// The closing quote of the string that opens with the quote at `open`; npos for a text cut
// inside it.
std::size_t closingQuote(std::string_view text, std::size_t open) {
    for (std::size_t at = open + 1; at < text.size(); ++at) {
        if (text[at] == '\\') ++at;
        else if (text[at] == '"') return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string shownAnswer(std::string_view body) {
    std::string shown;
    shown.reserve(body.size());
    std::size_t done = 0;
    for (std::size_t open = body.find('"'); open != std::string_view::npos; open = body.find('"', done)) {
        const std::size_t close = closingQuote(body, open);
        const std::size_t end = close == std::string_view::npos ? body.size() : close + 1;
        const std::string decoded = decodedJsonString(body.substr(open + 1, std::min(close, body.size()) - open - 1));
        const std::string masked = shownText(decoded);
        shown.append(body.substr(done, open - done));
        // Only a string that showed a secret changes; the rest of the answer is shown as it came.
        if (masked == decoded) shown.append(body.substr(open, end - open));
        else shown.append(json::serialize(json::string_view(masked)));
        done = end;
    }
    shown.append(body.substr(done));
    return shownText(shown);
}

std::string errorMessage(const std::string& body, const std::string& contentType) {
    // A server may echo the credentials it refuses: the error text made of this masks them.
    if (isJsonContentType(contentType)) {
        const std::string message = jsonField(body, "message");
        // An answer without a message still says more than an empty text.
        if (!message.empty()) return message;
    }
    // Masked as the bytes came, before the repair of their encoding changes a secret that is
    // not UTF-8, and before the trim, which would take a secret's own white space away from it.
    return boost::algorithm::trim_copy(fromUtf8(shownAnswer(body)));
}

std::string isoUtcTime(std::int64_t seconds) {
    namespace pt = boost::posix_time;
    const pt::ptime epoch(boost::gregorian::date(1970, 1, 1));
    return pt::to_iso_extended_string(epoch + pt::seconds(seconds)) + "Z";
}

namespace {

// File ids are decimal numbers and go out as JSON numbers; anything else stays a string.
json::value fileIdValue(const std::string& id) {
    if (!id.empty() && id.size() <= 19 && id.find_first_not_of("0123456789") == std::string::npos)
        return json::value(std::stoull(id));
    return json::value(toUtf8(id));
}

}  // namespace

std::string resultSetJson(const std::string* name, const std::string& description,
                          const ResultSetFacts& facts, const ResultSetData& data, bool complete) {
    json::object body;
    auto text = [&body](const char* key, const std::string& value) {
        if (!value.empty()) body[key] = toUtf8(value);
    };
    if (name) body["name"] = toUtf8(*name);
    text("description", description);
    text("commit_id", facts.commitId);
    text("build_url", facts.buildUrl);
    text("build_status", facts.buildStatus);
    if (facts.buildStart > 0) body["build_started_at"] = isoUtcTime(facts.buildStart);
    if (facts.buildEnd > 0) body["build_completed_at"] = isoUtcTime(facts.buildEnd);
    if (!data.fileId.empty()) {
        json::object reference;
        reference["path"] = toUtf8(data.path);
        reference["file_id"] = fileIdValue(data.fileId);
        body["data"] = std::move(reference);
    }
    body["complete"] = complete ? 1 : 0;
    return json::serialize(body);
}

}  // namespace zol
