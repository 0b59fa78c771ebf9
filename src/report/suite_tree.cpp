// Operations on whole report trees: folder paths, merging, counting and ordering.
#include "report/suite.h"

#include "system/error.h"
#include "system/saturating.h"
#include "system/text.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zol::reporter {
namespace {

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
            // An annotation that already holds issues keeps the highest level of them all.
            target->level = staticAnalysis && !target->comments.empty() ? std::max(target->level, source->level)
                                                                         : source->level;
            target->addMissingCustomData(source->custom_data);
        }
        for (const ReportObject* grandchild : source->children) {
            const auto* comment = dynamic_cast<const Comment*>(grandchild);
            if (!comment || (staticAnalysis && target->hasComment(comment->name, comment->description)))
                continue;
            Comment* copy = target->comments.add(comment->name, false);
            copy->description = comment->description;
            copy->custom_data = comment->custom_data;
        }
    }
}

// A suite that a merge fills for the first time takes the source suite's own facts.
void takeSuiteFacts(Suite& into, const Suite& from, SuiteType fromType)
{
    into.type = fromType;
    into.description = from.description;
    if (!from.start_time.empty())
        into.start_time = from.start_time;
    StatusCounts counts;
    from.countStatuses(counts);
    into.duration = std::max(counts.total, 0.0);
    into.cached = from.cached;
    into.source_file = from.source_file;
    into.setRunner(from.runner);
}

// A merged case keeps the duration it was given, never negative, and has a start time.
void fixMergedTiming(Case& c)
{
    c.fixDuration(c.duration);
    if (c.start_time.empty())
        c.restartClock();
}

}  // namespace

std::size_t folderPathDepth(std::string_view path)
{
    std::size_t depth = 0;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view component = trimmed(path.substr(0, slash));
        if (!component.empty() && component != ".")
            ++depth;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return depth;
}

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
    std::size_t depth = folderPathDepth(path);
    for (const ReportObject* up = suite->parent; up != nullptr && depth <= kMaxFolderDepth; up = up->parent)
        ++depth;
    if (depth > kMaxFolderDepth)
        throw ErrorBase("Folder path is nested more than %zu levels deep.", kMaxFolderDepth);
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

namespace {

// Copies one suite of a merge's source into `parent`: folders and static-analysis results join
// a suite of the same name, other suites clash into a numbered name.
void mergeSuite(Suite& parent, const Suite& from)
{
    const SuiteType fromType = from.effectiveType();
    Suite* into = parent.suites.add(from.name, fromType == SuiteType::static_analysis || fromType == SuiteType::folder);
    if (into->children.empty())
        takeSuiteFacts(*into, from, fromType);
    into->addMissingCustomData(from.custom_data);
    into->merge(from);
    // Only this suite goes: a same-named neighbour must survive.
    if (into->children.empty())
        parent.suites.removeObject(into);
}

// Copies one case of a merge's source into `parent`; in a static-analysis result a case of the
// same name is joined.
void mergeCase(Suite& parent, const Case& from, bool staticAnalysis)
{
    Case* into = parent.cases.add(from.name, staticAnalysis);
    if (into->status == CaseStatus::unknown) {
        into->description = from.description;
        into->setStatus(from.status);
        // After the status: a case in progress would otherwise restart its clock now.
        if (!from.start_time.empty()) {
            into->start_time = from.start_time;
            into->start_clock = from.start_clock;
        }
        into->fixDuration(from.duration);
    }
    into->addMissingCustomData(from.custom_data);
    mergeAnnotations(from, into->annotations, staticAnalysis);
}

bool holdsStaticAnalysis(const Suite& suite)
{
    if (suite.effectiveType() == SuiteType::static_analysis)
        return true;
    for (const auto& entry : suite.suites)
        for (const Suite* child : entry.second)
            if (holdsStaticAnalysis(*child))
                return true;
    return false;
}

// Brings a source subtree into the state a merge into a new suite would give it: every suite
// has its effective type, the total duration its cases count to and its runner name as
// setRunner leaves it, and no empty suite; every case has a fixed, non-negative duration and
// a start time. Returns the subtree's total as counted before (see countStatuses).
double prepareForAdoption(Suite& suite)
{
    double total = 0;
    std::vector<Suite*> empty;
    for (const auto& entry : suite.suites) {
        for (Suite* child : entry.second) {
            total = saturatingAdd(total, prepareForAdoption(*child));
            if (child->children.empty())
                empty.push_back(child);
        }
    }
    suite.suites.removeObjects(empty);
    for (const auto& entry : suite.cases) {
        for (Case* c : entry.second) {
            total = saturatingAdd(total, c->duration);
            fixMergedTiming(*c);
        }
    }
    if (!suite.cases.empty() && suite.duration > 0)
        total = suite.duration;
    suite.type = suite.effectiveType();
    suite.duration = std::max(total, 0.0);
    suite.setRunner(std::string(suite.runner));
    return total;
}

// Takes the source's children out of its containers, in their order; the caller owns them.
std::vector<std::unique_ptr<ReportObject>> releaseChildren(Suite& source)
{
    std::vector<std::unique_ptr<ReportObject>> owned;
    owned.reserve(source.children.size());
    source.suites.releaseAll();
    source.cases.releaseAll();
    source.annotations.releaseAll();
    for (ReportObject* child : source.children)
        owned.emplace_back(child);
    source.children.clear();
    return owned;
}

}  // namespace

void Suite::merge(const Suite& source)
{
    const bool staticAnalysis = source.effectiveType() == SuiteType::static_analysis;
    for (const ReportObject* child : source.children) {
        if (const auto* from = dynamic_cast<const Suite*>(child))
            mergeSuite(*this, *from);
        else if (const auto* from = dynamic_cast<const Case*>(child))
            mergeCase(*this, *from, staticAnalysis);
    }
    mergeAnnotations(source, annotations, false);
    addMissingCustomData(source.custom_data);
}

void Suite::absorb(Suite& source)
{
    const bool staticAnalysis = source.effectiveType() == SuiteType::static_analysis;
    std::vector<std::unique_ptr<ReportObject>> owned = releaseChildren(source);
    for (std::unique_ptr<ReportObject>& child : owned) {
        if (auto* from = dynamic_cast<Suite*>(child.get())) {
            // Issues of one name are joined while copying; static-analysis results keep that way.
            if (holdsStaticAnalysis(*from)) {
                mergeSuite(*this, *from);
                continue;
            }
            const SuiteType fromType = from->effectiveType();
            if (Suite* existing = fromType == SuiteType::folder ? suites.first(from->name) : nullptr) {
                if (existing->children.empty())
                    takeSuiteFacts(*existing, *from, fromType);
                existing->addMissingCustomData(from->custom_data);
                existing->absorb(*from);
                if (existing->children.empty())
                    suites.removeObject(existing);
                continue;
            }
            prepareForAdoption(*from);
            if (!from->children.empty())
                suites.adopt(std::unique_ptr<Suite>(static_cast<Suite*>(child.release())));
        } else if (auto* from = dynamic_cast<Case*>(child.get())) {
            if (staticAnalysis) {
                mergeCase(*this, *from, true);
                continue;
            }
            fixMergedTiming(*from);
            cases.adopt(std::unique_ptr<Case>(static_cast<Case*>(child.release())));
        }
    }
    for (std::unique_ptr<ReportObject>& child : owned)
        if (dynamic_cast<Annotation*>(child.get()))
            annotations.adopt(std::unique_ptr<Annotation>(static_cast<Annotation*>(child.release())));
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
            counts.total = saturatingAdd(counts.total, c->duration);
        }
    }
    if (!cases.empty() && duration > 0)
        counts.total = saturatingAdd(totalOnEntry, duration);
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
