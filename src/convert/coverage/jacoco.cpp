// The JaCoCo reader. Groups make no objects; packages become cases and the classes of one source
// file share its annotation, whose figures are the sums over their methods.
#include "convert/coverage/jacoco.h"

#include "convert/coverage/coverage.h"
#include "convert/reading.h"
#include "convert/source_path.h"
#include "system/error.h"

#include <boost/filesystem/path.hpp>

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::Suite;

namespace {

constexpr std::initializer_list<const char*> kMetrics = {"branches", "complexity", "lines", "methods"};

CoverageMetrics zeroCounters() { return zeroMetrics({"branches", "lines", "methods"}, {"complexity"}); }

// The figures of one "counter" element.
void readCounter(const XmlElement& counter, CoverageMetrics& metrics) {
    const std::string_view type = attributeText(counter, "type");
    const std::uint64_t covered = attributeCount(counter, "covered");
    const std::uint64_t missed = attributeCount(counter, "missed");
    if (type == "METHOD") metrics["methods"] = {covered, missed};
    else if (type == "LINE") metrics["lines"] = {covered, missed};
    else if (type == "BRANCH") metrics["branches"] = {covered, missed};
    else if (type == "COMPLEXITY") metrics["complexity"] = {saturatingAdd(covered, missed)};
}

// The figures of the "counter" children of `element`; false when it has none.
bool readCounters(const XmlElement& element, CoverageMetrics& metrics) {
    bool any = false;
    for (const XmlElement& counter : element.children()) {
        if (counter.name() != "counter") continue;
        any = true;
        readCounter(counter, metrics);
    }
    return any;
}

// The counters of the report itself, taken while its children are read (and given back).
struct ReportCounters {
    CoverageMetrics metrics = zeroCounters();
    bool any = false;
};

// The figures of a package or of the report: its own counters, else the sums of its children.
void writeCounters(CoverageMetrics metrics, bool own, reporter::ReportObject& object, bool listMetrics) {
    if (!own) sumChildCoverage(object, kMetrics, metrics);
    writeCoverageStats(object, metrics, listMetrics);
}

// Adds the figures of each method of a class to `sums`, the annotation's running figures. A
// method counts as covered when one of its lines is.
void addMethods(const XmlElement& element, CoverageMetrics& sums) {
    for (const XmlElement& method : element.children()) {
        if (method.name() != "method") continue;
        if (attributeText(method, "name").empty()) throw ErrorBase("Method element does not have a name");
        CoverageMetrics own = zeroCounters();
        readCounters(method, own);
        own["methods"] = own["lines"][0] != 0 ? std::vector<std::uint64_t>{1, 0} : std::vector<std::uint64_t>{0, 1};
        for (const auto& [name, slots] : own) addSlots(sums[name], slots);
    }
}

// The stem of a source file's name ("Text" for "Text.java").
std::string_view stemOf(std::string_view file) { return file.substr(0, file.rfind('.')); }

// The names of a package's "sourcefile" elements by their stems, the first of each stem. Made
// on the first class without "sourcefilename", so reports of JaCoCo 0.8 and later never pay
// for it; it points into the package, which stays whole while its classes are read.
class SourceFilesByStem {
public:
    explicit SourceFilesByStem(const XmlElement& package) : package_(package) {}

    std::optional<std::string_view> find(std::string_view stem) {
        if (!built_) {
            for (const XmlElement& file : package_.children())
                if (file.name() == "sourcefile") {
                    const std::string_view name = attributeText(file, "name");
                    byStem_.try_emplace(stemOf(name), name);
                }
            built_ = true;
        }
        const auto found = byStem_.find(stem);
        if (found == byStem_.end()) return std::nullopt;
        return found->second;
    }

private:
    const XmlElement& package_;
    std::unordered_map<std::string_view, std::string_view> byStem_;
    bool built_ = false;
};

// The source file of a class. JaCoCo before 0.8 writes no "sourcefilename": then the package's
// "sourcefile" named after the class's outermost simple name ("Text" for "a/Text$1"), else the
// "sourcefile" element that follows the class.
std::string_view sourceFileOf(const XmlElement& element, std::string_view name, SourceFilesByStem& files) {
    const std::string_view given = attributeText(element, "sourcefilename");
    if (!given.empty()) return given;
    std::string_view simple = name.substr(name.rfind('/') + 1);
    simple = simple.substr(0, simple.find('$'));
    if (const std::optional<std::string_view> file = files.find(simple)) return *file;
    const XmlElement* next = element.nextSibling();
    if (next != nullptr && next->name() == "sourcefile") return attributeText(*next, "name");
    return {};
}

// Every class of a source file in the package adds to the file's figures, also when classes of
// other files come between them.
void readJaCoCoClasses(XmlContext& context, Case& packageCase) {
    const XmlElement& package = context.current();
    std::vector<std::pair<Annotation*, CoverageMetrics>> files;
    std::map<Annotation*, std::size_t> fileIndex;
    SourceFilesByStem sourceFiles(package);
    for (const XmlElement& element : package.children()) {
        if (element.name() != "class") continue;
        const std::string_view name = attributeText(element, "name");
        if (name.empty()) throw ErrorBase("Class element does not have a name");
        const std::string folder =
            boost::filesystem::path(normalizeSourcePath(context.base_path, std::string(name))).parent_path().string();
        const std::string_view sourceFile = sourceFileOf(element, name, sourceFiles);
        if (sourceFile.empty()) throw ErrorBase("File element does not have a name");

        Annotation* annotation = packageCase.annotations.add(joinCoveragePath(folder, sourceFile), true);
        const auto [at, added] = fileIndex.try_emplace(annotation, files.size());
        if (added) files.emplace_back(annotation, zeroCounters());
        addMethods(element, files[at->second].second);
    }
    for (auto& [file, sums] : files) writeCoverageStats(*file, sums, false);
    CoverageMetrics counters = zeroCounters();
    const bool own = readCounters(package, counters);
    writeCounters(std::move(counters), own, packageCase, false);
}

// Reads the groups and packages of the current element, each given back once read; with
// `counters`, also the element's own counters on the way.
void readJaCoCoGroup(XmlContext& context, Suite& coverage, ReportCounters* counters = nullptr) {
    forEachChild(
        context,
        [&](std::string_view tag) {
            if (tag == "group") {
                readJaCoCoGroup(context, coverage);
            } else if (tag == "package") {
                // The default package has no name: it becomes the case ".".
                Case* packageCase = coverage.addIgnoredCase(moduleName(context.attributeValue("name")));
                readJaCoCoClasses(context, *packageCase);
            } else if (tag == "counter" && counters != nullptr) {
                counters->any = true;
                readCounter(context.current(), counters->metrics);
            }
        },
        true);
}

}  // namespace

void readJaCoCoEntry(XmlContext& context, Suite& suite) {
    const XmlElement& root = context.current();
    std::map<std::string, std::string> comments;
    for (const XmlElement& session : root.children()) {
        if (session.name() != "sessioninfo") continue;
        comments["id"] = std::string(attributeText(session, "id"));
        applyCoverageTimestamp(attributeText(session, "start"), suite.start_time);
    }

    CoverageEntry entry(context, suite, comments);
    Suite& coverage = entry.suite();
    inheritStartTime(coverage);
    ReportCounters counters;
    readJaCoCoGroup(context, coverage, &counters);
    writeCounters(std::move(counters.metrics), counters.any, coverage, true);
    entry.finish();
}

}  // namespace zol
