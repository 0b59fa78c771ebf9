// The frame every coverage reader shares: the figures of one object, their text in the report,
// summing a parent from its children, the "Code Coverage" suite of an entry, and the number,
// time-stamp and name rules of coverage files.
#pragma once

#include "report/suite.h"
#include "system/saturating.h"
#include "xml/xml_context.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

// Metric name to its counts: two slots (covered, missed) for a proportion, one for a value.
using CoverageMetrics = std::map<std::string, std::vector<std::uint64_t>>;

// Writes the figures as "cov_" custom data and as the HTML description, which they replace;
// with `listMetrics` (the coverage suite) also the "metrics" list of the proportions written.
void writeCoverageStats(reporter::ReportObject& object, const CoverageMetrics& metrics, bool listMetrics);

// Adds the figures `child` carries for `metric` to `metrics`, making the entry when missing.
void addChildCoverage(const reporter::ReportObject& child, const std::string& metric, CoverageMetrics& metrics);
// addChildCoverage for every child of `object` and each of the metrics.
void sumChildCoverage(const reporter::ReportObject& object, std::initializer_list<const char*> metrics,
                      CoverageMetrics& into);

// The sums of those metrics over the children of `object`.
CoverageMetrics childSums(const reporter::ReportObject& object, std::initializer_list<const char*> metrics);

// A table with two zero slots for each proportion and one for each value.
CoverageMetrics zeroMetrics(std::initializer_list<const char*> proportions,
                            std::initializer_list<const char*> values = {});

// A count as coverage files write it: a decimal integer after optional white space, read up to
// the first character that cannot continue it. Anything unreadable, and a negative number, is 0;
// a number too large for 64 bits stays at the largest count. Never throws.
std::uint64_t coverageCount(std::string_view text);
// The count of an attribute of `element`, 0 when it is missing.
std::uint64_t attributeCount(const XmlElement& element, std::string_view name);
// An attribute's value with trailing white space removed, empty when missing.
std::string_view attributeText(const XmlElement& element, std::string_view name);
// Figures add up to the largest count at most (saturatingAdd): a report may hold any count, and
// a sum that wrapped would show a file or module as nearly empty. Every sum of figures goes
// through saturatingAdd or this.
// Adds each slot of `slots` to the same slot of `sum`, extending `sum` when it has fewer.
void addSlots(std::vector<std::uint64_t>& sum, const std::vector<std::uint64_t>& slots);
// The missed part of a total: 0 when the covered count is above the total, never a wrapped number.
inline std::uint64_t missedCount(std::uint64_t total, std::uint64_t covered) {
    return covered > total ? 0 : total - covered;
}
// [covered, total - covered] of two attributes of `element`.
std::vector<std::uint64_t> coveredOfTotal(const XmlElement& element, std::string_view covered,
                                          std::string_view total);

// The start time a coverage time stamp stands for (seconds, or milliseconds above the largest
// 32-bit value, since 1970), as ISO extended text; empty for an empty or unreadable text and
// for an instant outside the calendar the date library handles.
std::string coverageTimestamp(std::string_view text);
// Stores the time stamp in `start_time` when it gives a time; otherwise leaves it as it was.
void applyCoverageTimestamp(std::string_view text, std::string& start_time);

// The coverage suite takes the temporary suite's start time, when that has one.
void inheritStartTime(reporter::Suite& coverage);

// A package, assembly or module name with every "/" turned into ".".
std::string moduleName(std::string_view name);
// `path` and `name` joined with "/", without a separator after an empty path or a trailing "/"
// or before a name that begins with "/".
std::string joinCoveragePath(std::string_view path, std::string_view name);
// Joins `name` onto `path` in place, as joinCoveragePath does, and gives back the length `path`
// had: a walk down nested folders keeps one path, cut back to that length on the way up.
std::size_t appendCoveragePath(std::string& path, std::string_view name);

// The first child element of that name (exact), or null.
const XmlElement* firstChild(const XmlElement& element, std::string_view name);
// The text of an element, white space removed at both ends.
std::string trimmedText(const XmlElement& element);

// Adds one method or function to its file's sums (two-slot "methods", "lines" and "blocks"):
// its line and block counts, and one covered method when one of its lines is covered.
void addMethodLinesAndBlocks(CoverageMetrics& sums, const std::vector<std::uint64_t>& lines,
                             const std::vector<std::uint64_t>& blocks);

// The entry step of a format: the "Code Coverage" suite (its "Context" annotation holding the
// comments) is made on the temporary suite, the reader fills it, and it is removed again when
// the reader made no case.
class CoverageEntry {
public:
    CoverageEntry(XmlContext& context, reporter::Suite& temporary,
                  const std::map<std::string, std::string>& comments = {});
    reporter::Suite& suite() { return *coverage_; }
    // Removes the coverage suite when it holds no case; true when it stays.
    bool finish();

private:
    reporter::Suite& temporary_;
    reporter::Suite* coverage_;
};

}  // namespace zol
