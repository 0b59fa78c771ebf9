// The coverage frame: figures to text, sums over children, numbers, time stamps and the
// coverage suite of one entry.
#include "convert/coverage/coverage.h"

#include "report/clock.h"
#include "system/text.h"

#include <charconv>
#include <limits>

namespace zol {

using reporter::ReportObject;
using reporter::Suite;

namespace {

constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

// One decimal in fixed notation, whatever the locale.
std::string oneDecimal(double value) {
    // A percentage here is at most 100.0, five characters, so the buffer cannot run out and the
    // error code needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

}  // namespace

// The map is sorted by name, so the figures appear alphabetically. Lines of {3, 1} give
// "lines-rate: 75.0% [3/4]" in the description and "3, 1" under "cov_lines". addChildCoverage
// parses that second text again, so its ", " separator must stay the same in both places.
void writeCoverageStats(ReportObject& object, const CoverageMetrics& metrics, bool listMetrics) {
    std::string description;
    std::string list;
    for (const auto& [name, slots] : metrics) {
        const std::string key = "cov_" + name;
        if (slots.size() >= 2) {
            const std::uint64_t covered = slots[0];
            const std::uint64_t missed = slots[1];
            const std::uint64_t total = saturatingAdd(covered, missed);
            // Skipping an empty proportion avoids a division by zero. It also writes no "cov_"
            // entry, which a parent's sum then treats as nothing to add.
            if (total == 0) continue;
            const double percent = static_cast<double>(covered) * 100.0 / static_cast<double>(total);
            description += "<b>" + name + "-rate:</b> " + oneDecimal(percent) + "% [" + std::to_string(covered) + "/" +
                           std::to_string(total) + "], ";
            object.custom_data[key] = std::to_string(covered) + ", " + std::to_string(missed);
            if (listMetrics) list += key + ", ";
        } else if (slots.size() == 1) {
            if (slots[0] == 0) continue;
            description += "<b>" + name + ":</b> " + std::to_string(slots[0]) + ", ";
            object.custom_data[key] = std::to_string(slots[0]);
        }
    }
    object.description = std::move(description);
    if (listMetrics) object.custom_data["metrics"] = std::move(list);
}

// Works on the text writeCoverageStats stored, so a child's figures must be written before its
// parent is summed. "3, 1" added to {2, 0} gives {5, 1}.
void addChildCoverage(const ReportObject& child, const std::string& metric, CoverageMetrics& metrics) {
    // Looked up before the child is searched, so the metric gets its entry even when the child has
    // no figure for it.
    std::vector<std::uint64_t>& slots = metrics[metric];
    const auto found = child.custom_data.find("cov_" + metric);
    if (found == child.custom_data.end()) return;
    std::string_view rest = found->second;
    for (std::size_t i = 0;; ++i) {
        const std::size_t comma = rest.find(", ");
        // The index rises by one each turn, so the vector is never more than one slot short.
        if (slots.size() == i) slots.push_back(0);
        // Without a further comma the position is npos, and substr then takes the whole rest as
        // the last number.
        slots[i] = saturatingAdd(slots[i], coverageCount(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 2);
    }
}

void sumChildCoverage(const ReportObject& object, std::initializer_list<const char*> metrics, CoverageMetrics& into) {
    for (const char* metric : metrics) {
        const std::string name(metric);
        // Makes the entry even for an object without children. It may stay without slots, and
        // writeCoverageStats passes over such a metric.
        into[name];
        for (const ReportObject* child : object.children) addChildCoverage(*child, name, into);
    }
}

CoverageMetrics childSums(const ReportObject& object, std::initializer_list<const char*> metrics) {
    CoverageMetrics sums;
    sumChildCoverage(object, metrics, sums);
    return sums;
}

void addSlots(std::vector<std::uint64_t>& sum, const std::vector<std::uint64_t>& slots) {
    if (sum.size() < slots.size()) sum.resize(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) sum[i] = saturatingAdd(sum[i], slots[i]);
}

CoverageMetrics zeroMetrics(std::initializer_list<const char*> proportions, std::initializer_list<const char*> values) {
    CoverageMetrics metrics;
    for (const char* name : proportions) metrics[name] = {0, 0};
    for (const char* name : values) metrics[name] = {0};
    return metrics;
}

std::uint64_t coverageCount(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // The sign is stepped over either way, so "+5" gives 5, while "-5" is read to its end and then
    // turned into 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        digits = true;
        // The limit is tested before multiplying, because the product itself could wrap.
        // 18446744073709551615 still fits exactly; with a final 6 it would not, and the count
        // stays at the maximum for all further digits.
        value = value > (kMaxCount - digit) / 10 ? kMaxCount : value * 10 + digit;
    }
    return negative || !digits ? 0 : value;
}

std::string_view attributeText(const XmlElement& element, std::string_view name) {
    const XmlAttribute* attribute = element.findAttribute(name);
    if (attribute == nullptr) return {};
    std::string_view value = attribute->value();
    // Leading white space is kept in the view; coverageCount skips it itself, but a comparison
    // with a name would see it.
    while (!value.empty() && (value.back() == ' ' || (value.back() >= '\t' && value.back() <= '\r')))
        value.remove_suffix(1);
    return value;
}

std::uint64_t attributeCount(const XmlElement& element, std::string_view name) {
    return coverageCount(attributeText(element, name));
}

std::vector<std::uint64_t> coveredOfTotal(const XmlElement& element, std::string_view covered, std::string_view total) {
    const std::uint64_t hit = attributeCount(element, covered);
    // The total is turned into a missed count here, since that is what the second slot holds: 7 of
    // 10 becomes {7, 3}, and 7 of 5 becomes {7, 0}.
    return {hit, missedCount(attributeCount(element, total), hit)};
}

std::string coverageTimestamp(std::string_view text) {
    if (text.empty()) return {};
    std::uint64_t count = coverageCount(text);
    // Seconds fit up to 4294967295; 1700000000000 is above that and becomes 1700000000. The
    // division drops the fraction of a second.
    if (count > std::numeric_limits<std::uint32_t>::max()) count /= 1000;  // milliseconds
    return reporter::epochTimeText(count);
}

void applyCoverageTimestamp(std::string_view text, std::string& start_time) {
    std::string time = coverageTimestamp(text);
    if (!time.empty()) start_time = std::move(time);
}

void inheritStartTime(Suite& coverage) {
    // The cast gives null for a missing parent or one that is no Suite, and the start time then
    // stays untouched. The parent's time must be set before this call, as it is copied once.
    const auto* temporary = dynamic_cast<const Suite*>(coverage.parent);
    if (temporary != nullptr && !temporary->start_time.empty()) coverage.start_time = temporary->start_time;
}

std::string moduleName(std::string_view name) {
    std::string result(name);
    for (char& c : result)
        if (c == '/') c = '.';
    return result;
}

std::string joinCoveragePath(std::string_view path, std::string_view name) {
    std::string result(path);
    appendCoveragePath(result, name);
    return result;
}

std::size_t appendCoveragePath(std::string& path, std::string_view name) {
    // Taken before the separator is added, so cutting back to it removes both the "/" and the
    // name: "src" with "a.c" becomes "src/a.c" and gives back 3.
    const std::size_t length = path.size();
    if (!path.empty() && path.back() != '/' && !name.starts_with('/')) path += '/';
    path += name;
    return length;
}

const XmlElement* firstChild(const XmlElement& element, std::string_view name) {
    for (const XmlElement& child : element.children())
        if (child.name() == name) return &child;
    return nullptr;
}

std::string trimmedText(const XmlElement& element) { return std::string(trimmed(element.text())); }

// `lines` needs at least one slot, since its covered count is read without a size check. Lines of
// {4, 2} add one covered method, {0, 6} one missed.
void addMethodLinesAndBlocks(CoverageMetrics& sums, const std::vector<std::uint64_t>& lines,
                             const std::vector<std::uint64_t>& blocks) {
    addSlots(sums["lines"], lines);
    addSlots(sums["blocks"], blocks);
    std::vector<std::uint64_t>& methods = sums["methods"];
    // A new entry starts without slots, so it must get its two before one is counted up; an entry
    // that already has two keeps its counts.
    methods.resize(2);
    ++methods[lines[0] != 0 ? 0 : 1];
}

CoverageEntry::CoverageEntry(XmlContext& context, Suite& temporary, const std::map<std::string, std::string>& comments)
    : temporary_(temporary), coverage_(temporary.addCodeCoverageSuite(context.path, context.base_path, comments)) {}

// Call this after the reader has added its cases. Once it has returned false, neither suite() nor
// finish() may be called again, because both dereference the pointer cleared here.
bool CoverageEntry::finish() {
    if (!coverage_->cases.empty()) return true;
    // The name is read through the pointer, so the removal has to come before the pointer is
    // cleared.
    temporary_.suites.remove(coverage_->name);
    coverage_ = nullptr;
    return false;
}

}  // namespace zol
