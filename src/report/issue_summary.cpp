// The static-analysis summary: issue comments become CSV content and "sa_issues" counts.
#include "report/suite.h"

#include <algorithm>
#include <vector>

namespace zol::reporter {
namespace {

// Deletes the annotations without comments, then the cases left without annotations. Each
// object is deleted by itself, so a same-named neighbour that holds issues stays.
void pruneEmpty(Suite& suite)
{
    std::vector<Case*> emptyCases;
    for (const auto& caseEntry : suite.cases) {
        for (Case* folderCase : caseEntry.second) {
            std::vector<Annotation*> emptyAnnotations;
            for (const auto& entry : folderCase->annotations)
                for (Annotation* annotation : entry.second)
                    if (annotation->comments.empty())
                        emptyAnnotations.push_back(annotation);
            folderCase->annotations.removeObjects(emptyAnnotations);
            if (folderCase->annotations.empty())
                emptyCases.push_back(folderCase);
        }
    }
    suite.cases.removeObjects(emptyCases);
}

void summarizeStaticAnalysis(Suite& suite)
{
    const auto metrics = suite.custom_data.find("metrics");
    if (metrics != suite.custom_data.end() && metrics->second == "sa_issues")
        return;
    pruneEmpty(suite);
    std::stable_sort(suite.children.begin(), suite.children.end(), compareNames);

    IssueCounts suiteCounts;
    for (const auto& caseEntry : suite.cases) {
        for (Case* folderCase : caseEntry.second) {
            IssueCounts caseCounts;
            for (const auto& entry : folderCase->annotations) {
                for (Annotation* annotation : entry.second) {
                    const IssueCounts counts = annotation->issuesToCsv();
                    annotation->setIssueCounts(counts);
                    caseCounts += counts;
                }
            }
            folderCase->setIssueCounts(caseCounts);
            suiteCounts += caseCounts;
        }
    }
    suite.custom_data["metrics"] = "sa_issues";
    suite.setIssueCounts(suiteCounts);
    if (suite.cases.empty())
        suite.addIgnoredCase("no issues");
}

}  // namespace

void Suite::summarizeIssues()
{
    if (effectiveType() == SuiteType::static_analysis)
        summarizeStaticAnalysis(*this);
    // Every suite is searched, so a static-analysis suite below a test suite is summarised too.
    for (const auto& entry : suites)
        for (Suite* suite : entry.second)
            suite->summarizeIssues();
}

}  // namespace zol::reporter
