// Times the report-model operations that grow with report size: adding, numbering clashes,
// merging, summarising and deleting large containers. Build the target vx_report_model_bench in
// Release (build/bench) and run it; it prints one line per operation.
#include "report/suite.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace zol::reporter;

namespace {

// Times each operation once, at 50000 and then at 200000 objects, so the two lines of one
// operation show how its cost grows: about four times the time means linear growth. The steps of a
// round depend on their order, because later ones merge, delete or summarise what earlier ones
// built. Each line is flushed at once, so progress shows during slow steps.
template <class Work>
void measure(const char* what, std::size_t count, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%-44s %8zu objects %10.1f ms\n", what, count, took.count());
    std::fflush(stdout);
}

// Every case gets one annotation, so the tree holds twice as many objects of these two kinds as
// the count that is printed.
std::unique_ptr<Suite> bigSuite(std::size_t cases)
{
    auto root = std::make_unique<Suite>("report");
    Suite* tests = root->suites.add("tests");
    for (std::size_t i = 0; i < cases; ++i) {
        Case* c = tests->cases.add("case " + std::to_string(i));
        c->setStatus(CaseStatus::passed);
        c->annotations.add("output")->description = "text";
    }
    return root;
}

}  // namespace

int main()
{
    for (std::size_t n : {std::size_t{50000}, std::size_t{200000}}) {
        std::unique_ptr<Suite> root;
        measure("add cases with annotations", n, [&] { root = bigSuite(n); });
        Suite target("target");
        measure("merge into an empty suite", n, [&] { target.merge(*root); });
        // Has to come after the merge, which still uses the tree; the reset puts the destruction
        // inside the timed step.
        measure("delete a suite tree", n, [&] { root.reset(); });

        Suite same("same");
        measure("add annotations of one name", n, [&] {
            for (std::size_t i = 0; i < n; ++i)
                same.annotations.add("log");
        });
        measure("clear them", n, [&] { same.annotations.clear(); });
        measure("add cases of one name (numbered)", n, [&] {
            for (std::size_t i = 0; i < n; ++i)
                same.cases.add("test");
        });
        measure("delete half of the cases by object", n / 2, [&] {
            // The pointers are gathered first, so nothing is removed from the container while the
            // loop walks it. The gathering is part of the time shown.
            std::vector<Case*> doomed;
            for (const auto& entry : same.cases)
                if (doomed.size() < n / 2)
                    doomed.push_back(entry.second.front());
            same.cases.removeObjects(doomed);
        });

        Suite analysis("report");
        Suite* sa = analysis.addStaticAnalysisSuite("sa.xml", "");
        measure("add issues", n, [&] {
            // The file number fixes the directory number (1234 gives dir34 and file234.cpp), so
            // there are 1000 different pairs, each asked for 50 times when n is 50000.
            for (std::size_t i = 0; i < n; ++i)
                sa->issueAnnotation("dir" + std::to_string(i % 100), "file" + std::to_string(i % 1000) + ".cpp")
                    ->addIssue(AnnotationLevel::warn, std::to_string(i), "1", "", "R", "message");
        });
        measure("summarise issues", n, [&] { analysis.summarizeIssues(); });
    }
}
