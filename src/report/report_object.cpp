// The base of report objects and the two name orders.
#include "report/report_object.h"

#include "report/istring.h"
#include "report/suite.h"

#include <string>

namespace zol::reporter {

ReportObject::ReportObject(std::string name) : name(std::move(name)) {}

ReportObject::~ReportObject() = default;

// Overwrites any earlier counts and description. Counts of 2 high, 0 medium and 5 low are stored
// as "2, 0, 5", and the description carries the same three numbers with HTML labels.
void ReportObject::setIssueCounts(const IssueCounts& counts)
{
    const std::string h = std::to_string(counts.high);
    const std::string m = std::to_string(counts.medium);
    const std::string l = std::to_string(counts.low);
    custom_data["sa_issues"] = h + ", " + m + ", " + l;
    description = "<b>high:</b> " + h + ", <b>medium:</b> " + m + ", <b>low:</b> " + l;
}

void ReportObject::addMissingCustomData(const std::map<std::string, std::string>& source)
{
    for (const auto& [key, value] : source)
        custom_data.emplace(key, value);
}

bool compareNames(const ReportObject* a, const ReportObject* b)
{
    // The views carry ichar_traits, so the names are compared case-folded in place, without
    // copying either string.
    return istring_view(a->name.data(), a->name.size()) < istring_view(b->name.data(), b->name.size());
}

namespace {

bool isFolderSuite(const ReportObject* object)
{
    // The cast gives null for an object that is not a suite, which puts cases and annotations in
    // the second group.
    const auto* suite = dynamic_cast<const Suite*>(object);
    return suite && suite->effectiveType() == SuiteType::folder;
}

}  // namespace

bool compareFoldersFirst(const ReportObject* a, const ReportObject* b)
{
    const bool folderA = isFolderSuite(a);
    const bool folderB = isFolderSuite(b);
    // When just one of the two is a folder suite, folderA is true exactly when that one is a, so
    // the folder orders first whatever the names are.
    if (folderA != folderB)
        return folderA;
    return compareNames(a, b);
}

}  // namespace zol::reporter
