// Operations on whole report trees: folder paths, merging, counting and ordering.
#include "report/suite.h"

#include "report/trim.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zol::reporter {
namespace {

bool hasComment(const Annotation& annotation, const std::string& label, const std::string& text)
{
    const auto* entry = annotation.comments.find(label);
    if (!entry)
        return false;
    return std::any_of(entry->second.begin(), entry->second.end(),
                       [&](const Comment* comment) { return comment->description == text; });
}

// Copies the annotations among `from`'s children into `into`. Under the static-analysis
// rule, annotations of one name are joined and comments already present are not repeated.
void mergeAnnotations(const ReportObject& from, ReportObjects<Annotation, true>& into, bool staticAnalysis)
{
    for (const ReportObject* child : from.children) {
        const auto* source = dynamic_cast<const Annotation*>(child);
        if (!source)
            continue;
        Annotation* target = into.add(source->name, staticAnalysis);
        if (target->description.empty()) {
            target->description = source->description;
            target->setFile(source->fileInfo());
            target->level = source->level;
            target->addMissingCustomData(source->custom_data);
        }
        for (const ReportObject* grandchild : source->children) {
            const auto* comment = dynamic_cast<const Comment*>(grandchild);
            if (!comment || (staticAnalysis && hasComment(*target, comment->name, comment->description)))
                continue;
            Comment* copy = target->comments.add(comment->name, false);
            copy->description = comment->description;
            copy->custom_data = comment->custom_data;
        }
    }
}

}  // namespace

Suite* Suite::findOrCreatePath(std::string_view path)
{
    Suite* suite = this;
    if (path.empty())
        return suite;
    if (path.front() == '/') {
        while (auto* up = dynamic_cast<Suite*>(suite->parent))
            suite = up;
        path.remove_prefix(1);
    }
    while (suite->effectiveType() == SuiteType::folder) {
        const auto slash = path.find('/');
        const std::string_view component = trimmed(path.substr(0, slash));
        if (!component.empty() && component != ".") {
            suite = suite->suites.add(component, true);
            if (suite->children.empty())
                suite->type = SuiteType::folder;
        }
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash);
        path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
        if (path.empty())
            break;
    }
    return suite;
}

void Suite::merge(const Suite& source)
{
    const bool staticAnalysis = source.effectiveType() == SuiteType::static_analysis;
    for (const ReportObject* child : source.children) {
        if (const auto* from = dynamic_cast<const Suite*>(child)) {
            const SuiteType fromType = from->effectiveType();
            Suite* into = suites.add(from->name, fromType == SuiteType::static_analysis || fromType == SuiteType::folder);
            if (into->children.empty()) {
                into->type = fromType;
                into->description = from->description;
                if (!from->start_time.empty())
                    into->start_time = from->start_time;
                StatusCounts counts;
                from->countStatuses(counts);
                into->duration = std::max(counts.total, 0.0);
                into->cached = from->cached;
                into->source_file = from->source_file;
                into->setRunner(from->runner);
            }
            into->addMissingCustomData(from->custom_data);
            into->merge(*from);
            // Only this suite goes: a same-named neighbour must survive.
            if (into->children.empty())
                suites.removeObject(into);
        } else if (const auto* from = dynamic_cast<const Case*>(child)) {
            Case* into = cases.add(from->name, staticAnalysis);
            if (into->status == CaseStatus::unknown) {
                into->description = from->description;
                into->setStatus(from->status);
                // After the status: a case in progress would otherwise restart its clock now.
                if (!from->start_time.empty()) {
                    into->start_time = from->start_time;
                    into->start_clock = from->start_clock;
                }
                into->duration = std::max(from->duration, 0.0);
                into->duration_fixed = true;
            }
            into->addMissingCustomData(from->custom_data);
            mergeAnnotations(*from, into->annotations, staticAnalysis);
        }
    }
    mergeAnnotations(source, annotations, false);
    addMissingCustomData(source.custom_data);
}

void Suite::countStatuses(StatusCounts& counts) const
{
    const double totalOnEntry = counts.total;
    for (const auto& entry : suites)
        for (const Suite* suite : entry.second)
            suite->countStatuses(counts);
    for (const auto& entry : cases) {
        for (const Case* c : entry.second) {
            switch (c->status) {
            case CaseStatus::in_progress: ++counts.in_progress; break;
            case CaseStatus::failed: ++counts.failed; break;
            case CaseStatus::passed: ++counts.passed; break;
            case CaseStatus::not_applicable: ++counts.not_applicable; break;
            case CaseStatus::ignored: break;
            case CaseStatus::errored: ++counts.errored; break;
            default: ++counts.unknown; break;
            }
            counts.total += c->duration;
        }
    }
    if (!cases.empty() && duration > 0)
        counts.total = totalOnEntry + duration;
}

void Suite::sortChildren()
{
    if (effectiveType() != SuiteType::folder)
        return;
    // Stable, so equal names keep the order of adding and the same input gives the same report.
    std::stable_sort(children.begin(), children.end(), compareFoldersFirst);
    for (const auto& entry : suites)
        for (Suite* suite : entry.second)
            suite->sortChildren();
}

}  // namespace zol::reporter
