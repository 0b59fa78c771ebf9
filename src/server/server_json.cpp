// Server JSON through Boost.JSON: answers parsed, bodies written member by member.
#include "server/server_json.h"

#include "system/text.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/json.hpp>

namespace json = boost::json;

namespace zol {

std::string jsonField(const std::string& text, const std::string& key) {
    if (text.empty() || key.empty()) return {};
    boost::system::error_code error;
    const json::value document = json::parse(text, error);
    if (error || !document.is_object()) return {};
    const json::value* value = document.as_object().if_contains(key);
    if (!value) return {};
    switch (value->kind()) {
    case json::kind::string:
        return fromUtf8(std::string_view(value->get_string()));
    case json::kind::int64:
        return std::to_string(value->get_int64());
    case json::kind::uint64:
        return std::to_string(value->get_uint64());
    case json::kind::double_:
        return json::serialize(*value);
    case json::kind::bool_:
        return value->get_bool() ? "true" : "false";
    default:
        return {};
    }
}

bool isJsonContentType(const std::string& contentType) {
    return contentType.find("application/json") != std::string::npos;
}

std::string errorMessage(const std::string& body, const std::string& contentType) {
    if (isJsonContentType(contentType)) {
        std::string message = jsonField(body, "message");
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
