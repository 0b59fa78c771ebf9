// The case statuses, suite types and annotation levels of the report model, and the words by
// which they are written and read.
#pragma once

#include <cstdint>
#include <string_view>

namespace zol::reporter {

enum class CaseStatus : std::int32_t {
    unknown = 0,
    in_progress = 1,
    failed = 2,
    passed = 3,
    not_applicable = 4,
    ignored = 5,
    errored = 6,
};

// `none` leaves the type to Suite::effectiveType.
enum class SuiteType : std::int32_t {
    none = 0,
    folder = 1,
    automatic = 2,  // written "auto"
    manual = 3,
    code_coverage = 4,
    static_analysis = 5,
    code_change = 6,
    custom = 7,
};

enum class AnnotationLevel : std::int32_t {
    trace = 0,
    debug = 1,
    info = 2,
    warn = 3,
    error = 4,
    fatal = 5,
};

// "unknown" ... "errored"; "unknown" for a value outside the table.
const char* statusWord(CaseStatus status);
// Matches the status words and "in progress", "na", "not applicable", "blocked", ignoring
// letter case; every other text is `unknown`.
CaseStatus statusFromText(std::string_view text);

// "folder" ... "custom"; the empty text for `none` and values outside the table.
const char* suiteTypeWord(SuiteType type);
// Matches the type words ignoring letter case; every other text is `none`.
SuiteType suiteTypeFromText(std::string_view text);

// "Trace" ... "Fatal"; "Info" for a value outside the table (negative ones included).
const char* levelWord(AnnotationLevel level);
// Matches the level words, their short forms and digits ignoring letter case; every other
// text, the empty one included, is `info`.
AnnotationLevel levelFromText(std::string_view text);

}  // namespace zol::reporter
