// The base of every object in a report tree: name, description, custom data and tree links.
#pragma once

#include "report/custom_data.h"
#include "report/issue_counts.h"

#include <map>
#include <string>
#include <vector>

namespace zol::reporter {

class ReportObject {
public:
    explicit ReportObject(std::string name);
    virtual ~ReportObject();
    ReportObject(const ReportObject&) = delete;
    ReportObject& operator=(const ReportObject&) = delete;

    std::string name;
    std::string description;
    // Keys compare exactly (letter case counts), in ascending byte order.
    CustomData custom_data;
    // The object whose container holds this one; null for a root. Not owning.
    ReportObject* parent = nullptr;
    // Every object added to any container of this object, in the order of adding. Not owning.
    std::vector<ReportObject*> children;

    // Writes "sa_issues" ("h, m, l") and the matching HTML description.
    void setIssueCounts(const IssueCounts& counts);
    // Adds the entries of `source` whose keys this object lacks; existing keys keep their values.
    void addMissingCustomData(const std::map<std::string, std::string>& source);
};

// True when a's name orders before b's without regard to letter case.
bool compareNames(const ReportObject* a, const ReportObject* b);
// Folder suites first, then everything else; each group ordered by compareNames.
bool compareFoldersFirst(const ReportObject* a, const ReportObject* b);

}  // namespace zol::reporter
