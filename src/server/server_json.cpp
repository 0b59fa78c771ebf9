// Server JSON through Boost.JSON: answers parsed, bodies written member by member.
#include "server/server_json.h"

#include "system/text.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/json.hpp>
#include <boost/json/basic_parser_impl.hpp>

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

std::string errorMessage(const std::string& body, const std::string& contentType) {
    // A server may echo the credentials it refuses: the error text made of this masks them.
    if (isJsonContentType(contentType)) {
        const std::string message = jsonField(body, "message");
        // An answer without a message still says more than an empty text.
        if (!message.empty()) return message;
    }
    return boost::algorithm::trim_copy(fromUtf8(body));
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
