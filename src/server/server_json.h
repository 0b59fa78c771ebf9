// The JSON of the results server: reading one member of an answer and writing result-set bodies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zol {

// Build facts sent with a result set; empty texts and times of 0 are left out.
struct ResultSetFacts {
    std::string commitId;
    std::string buildUrl;
    std::string buildStatus;
    std::int64_t buildStart = 0;  // seconds since 1970-01-01 UTC
    std::int64_t buildEnd = 0;
};

// The uploaded report a result set refers to: its folder path in the result set and file id.
struct ResultSetData {
    std::string path;
    std::string fileId;
};

// The value of a top-level member as text: the digits of an integer written with digits alone
// (exactly, whatever its length), "true" or "false", the string's content; empty for a number
// with a sign, fraction or exponent, null, objects, arrays, a missing member or a text that is
// no JSON object.
std::string jsonField(const std::string& json, const std::string& key);

// True for a JSON answer: its content type names application/json (with or without parameters).
bool isJsonContentType(const std::string& contentType);

// The message of an error answer: its "message" member for a JSON answer, else the body, masked
// (`shownAnswer`) as its bytes came, then made valid UTF-8 and trimmed. It may quote the
// credentials sent: only an error text (which masks them) may carry it.
std::string errorMessage(const std::string& body, const std::string& contentType);

// An answer as it may be shown (`shownText`), also where it quotes a secret inside a string with
// JSON's escapes ("\/" for '/', "\uXXXX" for any character): each quoted string is read with its
// escapes, and one that shows a secret or an address's credentials is written again masked.
std::string shownAnswer(std::string_view body);

// The body of a result-set request; the name is written only when one is given (creation).
std::string resultSetJson(const std::string* name, const std::string& description,
                          const ResultSetFacts& facts, const ResultSetData& data, bool complete);

// Seconds since the epoch as ISO extended UTC text with a trailing 'Z'.
std::string isoUtcTime(std::int64_t seconds);

// The latest time isoUtcTime can write (the end of year 9999).
constexpr std::int64_t kLatestTime = 253402300799;

}  // namespace zol
