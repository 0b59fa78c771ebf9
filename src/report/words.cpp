// The word tables of case statuses, suite types and annotation levels.
#include "report/words.h"

#include "report/istring.h"

#include <iterator>

namespace zol::reporter {
namespace {

// Converts the report model's enums to words and back with two kinds of constant table. Writing
// indexes a plain word array by the enum's number, while reading scans text and value pairs that
// also accept aliases. Both directions end in a fallback instead of an error, so unknown input
// never stops a report. Each word that is written also has a row for reading, which lets a value
// survive the round trip.
template <class Enum>
struct Word {
    const char* text;
    Enum value;
};

// Scans in table order, so the first matching row wins; N is deduced, and a new row needs no count
// changed.
template <class Enum, std::size_t N>
Enum lookUp(const Word<Enum> (&table)[N], std::string_view text, Enum fallback)
{
    for (const Word<Enum>& word : table)
        if (iequals(text, word.text))
            return word.value;
    return fallback;
}

template <std::size_t N>
const char* wordAt(const char* const (&words)[N], std::int32_t value, const char* fallback)
{
    // The range is checked before indexing because a cast enum can hold any number: with seven
    // status words, 6 gives "errored" and 7 the fallback.
    return value >= 0 && static_cast<std::size_t>(value) < N ? words[value] : fallback;
}

// Position is the enum's number, so a word inserted in the middle would shift all later ones.
const char* const kStatusWords[] = {"unknown", "in_progress", "failed", "passed",
                                    "not_applicable", "ignored", "errored"};

// Aliases are not kept: "blocked" reads as errored and is written back as "errored".
const Word<CaseStatus> kStatusTexts[] = {
    {"unknown", CaseStatus::unknown},
    {"in_progress", CaseStatus::in_progress},
    {"in progress", CaseStatus::in_progress},
    {"failed", CaseStatus::failed},
    {"passed", CaseStatus::passed},
    {"not_applicable", CaseStatus::not_applicable},
    {"na", CaseStatus::not_applicable},
    {"not applicable", CaseStatus::not_applicable},
    {"ignored", CaseStatus::ignored},
    {"errored", CaseStatus::errored},
    {"blocked", CaseStatus::errored},
};

// The empty first entry stands for `none` and keeps "folder" at index 1.
const char* const kTypeWords[] = {"", "folder", "auto", "manual", "code_coverage",
                                  "static_analysis", "code_change", "custom"};

const Word<SuiteType> kTypeTexts[] = {
    {"folder", SuiteType::folder},
    {"auto", SuiteType::automatic},
    {"manual", SuiteType::manual},
    {"code_coverage", SuiteType::code_coverage},
    {"static_analysis", SuiteType::static_analysis},
    {"code_change", SuiteType::code_change},
    {"custom", SuiteType::custom},
};

const char* const kLevelWords[] = {"Trace", "Debug", "Info", "Warn", "Error", "Fatal"};

// Digits match as whole texts, not as parsed numbers: "3" gives warn, but "03" falls back to info.
const Word<AnnotationLevel> kLevelTexts[] = {
    {"trace", AnnotationLevel::trace},     {"0", AnnotationLevel::trace},
    {"debug", AnnotationLevel::debug},     {"1", AnnotationLevel::debug},
    {"info", AnnotationLevel::info},       {"information", AnnotationLevel::info},
    {"2", AnnotationLevel::info},          {"warn", AnnotationLevel::warn},
    {"warning", AnnotationLevel::warn},    {"3", AnnotationLevel::warn},
    {"err", AnnotationLevel::error},       {"error", AnnotationLevel::error},
    {"4", AnnotationLevel::error},         {"fatal", AnnotationLevel::fatal},
    {"5", AnnotationLevel::fatal},
};

}  // namespace

const char* statusWord(CaseStatus status)
{
    return wordAt(kStatusWords, static_cast<std::int32_t>(status), "unknown");
}

CaseStatus statusFromText(std::string_view text)
{
    return lookUp(kStatusTexts, text, CaseStatus::unknown);
}

const char* suiteTypeWord(SuiteType type)
{
    return wordAt(kTypeWords, static_cast<std::int32_t>(type), "");
}

SuiteType suiteTypeFromText(std::string_view text)
{
    return lookUp(kTypeTexts, text, SuiteType::none);
}

const char* levelWord(AnnotationLevel level)
{
    return wordAt(kLevelWords, static_cast<std::int32_t>(level), "Info");
}

AnnotationLevel levelFromText(std::string_view text)
{
    return lookUp(kLevelTexts, text, AnnotationLevel::info);
}

}  // namespace zol::reporter
