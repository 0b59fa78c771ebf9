#include "server/server_json.h"

#include "credentials/run_secrets.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

struct FieldCase {
    const char* name;
    std::string json;
    const char* key;
    const char* expected;
};

TEST(JsonField, ReadsTopLevelMembersAsText) {
    const FieldCase cases[] = {
        {"number", R"({"id":42,"name":"x"})", "id", "42"},
        {"true", R"({"ok":true})", "ok", "true"},
        {"false", R"({"ok":false})", "ok", "false"},
        {"null", R"({"id":null})", "id", ""},
        {"string", R"({"name":"nightly"})", "name", "nightly"},
        {"empty_string", R"({"name":""})", "name", ""},
        {"trailing_line_break", "{\"id\": 7}\n", "id", "7"},
        {"blanks_before_brace", "{ \"a\" : 1 , \"id\" : 8 }", "id", "8"},
        {"pretty_printed", "{\n  \"id\": 9,\n  \"message\": \"hi\"\n}\n", "message", "hi"},
        {"escaped_quote", R"({"message":"say \"no\""})", "message", "say \"no\""},
        {"escapes", R"({"m":"a\/b\\c\td\u00e9\u20ac"})", "m", "a/b\\c\td\xC3\xA9\xE2\x82\xAC"},
        {"nested_id_after", R"({"id":1,"space":{"id":2}})", "id", "1"},
        {"nested_id_before", R"({"space":{"id":2},"id":1})", "id", "1"},
        {"only_nested", R"({"space":{"id":2}})", "id", ""},
        {"key_inside_string", R"({"note":"\"id\":5"})", "id", ""},
        {"negative", R"({"n":-5})", "n", ""},
        {"fraction", R"({"id":7.5})", "id", ""},
        {"whole_fraction", R"({"id":7.0})", "id", ""},
        {"exponent", R"({"id":1e3})", "id", ""},
        {"negative_zero", R"({"id":-0})", "id", ""},
        {"zero", R"({"id":0})", "id", "0"},
        {"beyond_64_bits", R"({"id":12345678901234567890123})", "id", "12345678901234567890123"},
        {"largest_64_bits", R"({"id":18446744073709551615})", "id", "18446744073709551615"},
        {"digits_string", R"({"id":"0042"})", "id", "0042"},
        {"last_of_two", R"({"id":1,"id":2})", "id", "2"},
        {"number_then_fraction", R"({"id":1,"id":2.5})", "id", ""},
        {"fraction_beside", R"({"x":0.5,"id":3})", "id", "3"},
        {"object_value", R"({"n":{}})", "n", ""},
        {"array_value", R"({"n":[1]})", "n", ""},
        {"missing", R"({"a":1})", "id", ""},
        {"not_json", "<html>id</html>", "id", ""},
        {"array_document", R"([{"id":1}])", "id", ""},
        {"truncated", R"({"id":1,)", "id", ""},
        {"empty_text", "", "id", ""},
        {"empty_key", R"({"":1})", "", ""},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zol::jsonField(c.json, c.key), c.expected);
    }
}

TEST(ErrorMessage, JsonMessageOrBody) {
    EXPECT_EQ(zol::errorMessage(R"({"message":"Bad token"})", "application/json; charset=utf-8"), "Bad token");
    EXPECT_EQ(zol::errorMessage(R"({"error":"x"})", "application/json"), R"({"error":"x"})");
    EXPECT_EQ(zol::errorMessage("Not here\n", "text/plain"), "Not here");
    // A JSON-looking body without a JSON content type is shown as it is.
    EXPECT_EQ(zol::errorMessage(R"({"message":"m"})", "text/html"), R"({"message":"m"})");
}

// A server may echo what it refuses in any spelling JSON allows, or trim it: no spelling of a
// secret shows, and an answer that holds none is shown as it came. A token that is not UTF-8
// goes out repaired, as every text the client sends, and may come back as it was given or as it
// was sent, plain, percent-encoded or in the Basic header: the answer is masked as its bytes
// came and only then made valid UTF-8, so its other Latin-1 bytes are still repaired.
TEST(ErrorMessage, NoSpellingOfASecretShows) {
    zol::rememberRunSecret("wJalr/K7MD\"q\\x\n");
    zol::rememberRunSecret("Tok3nSecret99Zt\n");
    zol::rememberRunSecret("Gr\xc3\xbc\xc3\x9f" "eXy7\xf0\x9f\x94\x91");
    const std::string raw = "S3cr\xe9tQv8Lm";
    const std::string sent = "S3cr\xc3\xa9tQv8Lm";
    zol::rememberSentCredentials(zol::tokenCredentials("build:" + raw));
    struct {
        const char* name;
        std::string body;
        const char* contentType;
        std::string shown;
    } cases[] = {
        {"solidus_escaped", R"({"error":"invalid token wJalr\/K7MD\"q\\x\n"})", "application/json",
         R"({"error":"invalid token ********"})"},
        {"every_character_escaped",
         R"({"error":"token \u0077\u004a\u0061\u006C\u0072\u002f\u004B\u0037\u004d\u0044\u0022\u0071\u005c\u0078\u000a!"})",
         "application/json", R"({"error":"token ********!"})"},
        {"mixed_in_a_key", R"({"wJ\u0061lr\/K7MD\"q\\x\u000A":1,"n":"kept \/ as it came"})", "application/json",
         R"({"********":1,"n":"kept \/ as it came"})"},
        {"beyond_latin1", R"(["Gr\u00fc\u00DFeXy7\ud83d\udd11 refused"])", "application/json",
         R"(["******** refused"])"},
        {"trailing_newline_trimmed", "{\"error\":\"unknown Tok3nSecret99Zt\"}\n", "application/json",
         R"({"error":"unknown ********"})"},
        {"plain_text_ending_in_it", "refused: Tok3nSecret99Zt\n", "text/plain", "refused: ********"},
        {"cut_inside_a_string", R"({"error":"token wJalr\/K7MD\"q\\x\n and mo)", "application/json",
         R"({"error":"token ******** and mo")"},
        {"address_escaped", R"({"error":"no https:\/\/ci:Pw7x@h\/p"})", "application/json",
         R"({"error":"no https://********@h/p"})"},
        {"no_secret", R"({"error" : "x\/y \u00e9",  "code":1.50})", "application/json",
         R"({"error" : "x\/y \u00e9",  "code":1.50})"},
        {"broken_escapes_kept", R"({"e":"\q \ud800 \u12"})", "application/json", R"({"e":"\q \ud800 \u12"})"},
        {"latin1_as_given", "d\xe9nied: " + raw + "\n", "text/plain", "d\xc3\xa9nied: ********"},
        {"latin1_as_sent", "d\xe9nied: " + sent, "text/plain", "d\xc3\xa9nied: ********"},
        {"latin1_percent_encoded", "build%3AS3cr%E9tQv8Lm build%3AS3cr%C3%A9tQv8Lm", "text/plain",
         "build%3A******** build%3A********"},
        {"latin1_basic_header",
         "from Basic " + zol::basicAuthorization({"build", raw}) + " Basic " + zol::basicAuthorization({"build", sent}),
         "text/plain", "from Basic ******** Basic ********"},
        {"latin1_json_escaped", R"({"error":"bad S3cr\u00e9tQv8Lm"})", "application/json", R"({"error":"bad ********"})"},
        {"latin1_json_message_not_utf8", "{\"message\":\"bad " + raw + " for b\xfcild\"}", "application/json",
         "{\"message\":\"bad ******** for b\xc3\xbcild\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zol::errorMessage(c.body, c.contentType), c.shown);
    }
}

TEST(ResultSetJson, MembersInOrderWithTheirTypes) {
    const std::string name = "nightly";
    EXPECT_EQ(zol::resultSetJson(&name, "", {}, {}, true), R"({"name":"nightly","complete":1})");
    EXPECT_EQ(zol::resultSetJson(nullptr, "", {}, {}, false), R"({"complete":0})");

    zol::ResultSetFacts facts{"abc123", "https://ci/b/1", "success", 60, 3600};
    zol::ResultSetData data{"/unit/fast", "17"};
    EXPECT_EQ(zol::resultSetJson(&name, "line\n\"quoted\"", facts, data, false),
              R"({"name":"nightly","description":"line\n\"quoted\"","commit_id":"abc123",)"
              R"("build_url":"https://ci/b/1","build_status":"success",)"
              R"("build_started_at":"1970-01-01T00:01:00Z","build_completed_at":"1970-01-01T01:00:00Z",)"
              R"("data":{"path":"/unit/fast","file_id":17},"complete":0})");

    // Without a file id there is no data member, whatever the path.
    EXPECT_EQ(zol::resultSetJson(nullptr, "", {}, {"/p", ""}, true), R"({"complete":1})");
}

TEST(ResultSetJson, TextIsSentAsUtf8AndReadsBack) {
    const std::string name = "caf\xE9 \xE6\xB5\x8B";  // a Latin-1 byte and UTF-8 CJK
    zol::ResultSetData data{"/a", "id-7"};
    const std::string body = zol::resultSetJson(&name, "", {}, data, true);
    const boost::json::value parsed = boost::json::parse(body);
    EXPECT_EQ(parsed.at("name").as_string(), "caf\xC3\xA9 \xE6\xB5\x8B");
    EXPECT_EQ(parsed.at("data").at("file_id").as_string(), "id-7");
}

TEST(IsoUtcTime, WholeSeconds) {
    EXPECT_EQ(zol::isoUtcTime(60), "1970-01-01T00:01:00Z");
    EXPECT_EQ(zol::isoUtcTime(1700000000), "2023-11-14T22:13:20Z");
    EXPECT_EQ(zol::isoUtcTime(zol::kLatestTime), "9999-12-31T23:59:59Z");
}

}  // namespace
