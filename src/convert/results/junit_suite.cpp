// JUnit suites: the producer of a file, suite names, folder suites, properties, nested suites,
// output and the "Context" annotation.
#include "convert/reading.h"
#include "convert/results/junit_reader.h"
#include "convert/results/source_finder.h"
#include "convert/source_path.h"
#include "report/time_value.h"
#include "system/paths.h"
#include "system/text.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <locale>

namespace zol {

using reporter::Annotation;
using reporter::Comment;
using reporter::Suite;
using reporter::SuiteType;

namespace {

// The file of the last mocha suite dropped for holding nothing, handed on to later mocha suites
// of the same parent that name no file. Never left in a report.
constexpr const char* kMochaFileKey = "__VX_file";

// Property values of this many characters or more are cut to them, followed by "...".
constexpr std::size_t kPropertyValueLimit = 256;

bool isScriptExtension(const std::string& extension) {
    const std::string lower = boost::algorithm::to_lower_copy(extension, std::locale::classic());
    return lower == ".js" || lower == ".ts" || lower == ".jsx" || lower == ".coffee";
}

bool hasExtension(const std::string& path, const char* extension) {
    return boost::algorithm::iequals(pathExtension(path), extension, std::locale::classic());
}

bool isEmptySuite(const Suite& suite) { return suite.cases.empty() && suite.suites.empty(); }

// Works out which framework wrote a `testsuite` element; the first rule that holds decides.
// A gauge package names the suite's scenario file (".spec"), so it moves from `package` to `file`.
std::string detectProducer(const XmlContext& context, const std::string& name, std::string& package,
                           std::string& file) {
    const std::string& path = context.path;
    if (path.find("surefire-reports") != std::string::npos || path.find("failsafe-reports") != std::string::npos)
        return "surefire";
    if (name == "nose2-junit" || name == "nosetests" || name == "pytest") return "pytest";
    if (name == "rspec") return "rspec";
    if (name.starts_with("Mocha")) return "mocha";
    if (name.starts_with("Testem")) return "testem";
    if (!file.empty() && hasExtension(file, ".js")) return "mocha";
    if (!file.empty() && hasExtension(file, ".php")) return "phpunit";
    if (file.empty() && package.empty() && context.hasAttribute("assertions") && context.hasChildElement("testsuite"))
        return "phpunit";
    if (file.empty() && !name.empty() && name.back() == ')') {
        static const boost::regex browser("^(PhantomJS|.*Chrome|Chromium|Firefox|Safari|Opera|Edge|IE).*",
                                          boost::regex::perl | boost::regex::icase);
        return boost::regex_match(name, browser) ? "karma" : "";
    }
    if (file.empty() && package.empty() && name.find('.') != std::string::npos)
        return isScriptExtension(pathExtension(name)) ? "chutzpah" : "";
    if (!package.empty()) {
        const std::string extension = boost::algorithm::to_lower_copy(pathExtension(package), std::locale::classic());
        if (extension == ".spec" || extension == ".md") {
            file = package;
            package.clear();
            return "gauge";
        }
    }
    return {};
}

// The folder below the source root that mirrors the suite's source file, or "".
std::string suiteFolder(const XmlContext& context, const std::string& producer, const std::string& name,
                        std::string& file) {
    static const std::set<std::string> placedPerCase{"pytest", "rspec", "mocha", "testem", "karma"};
    if (context.source_root.empty() || (file.empty() && placedPerCase.count(producer))) return {};
    if (file.empty()) {
        std::string lookup = name;
        if (producer == "gtest") lookup = lookup.substr(0, lookup.find('/'));
        if (producer == "surefire") lookup = lookup.substr(0, lookup.find('('));
        if (!findSuiteSourceFile(file, lookup, context.source_root, producer)) return {};
    }
    return folderBelowRoot(context.source_root, file);
}

void readTestsuiteElement(XmlContext& context, Suite& parent, std::string& producer);
void readSuiteContent(XmlContext& context, Suite& suite, std::string& producer, std::string& file,
                      const std::string& contextDescription);

void readChildSuites(XmlContext& context, Suite& parent, std::string& producer) {
    // Each suite is read once: the output of those read need not stay in memory while the
    // rest of a large report is read.
    forEachChild(context, [&](std::string_view) { readTestsuiteElement(context, parent, producer); }, true,
                 "testsuite");
}

void readTestsuitesElement(XmlContext& context, Suite& parent, std::string& producer) {
    const std::string name = context.attributeValue("name");
    const std::string timestamp = context.attributeValue("timestamp");
    if (!timestamp.empty()) parent.start_time = timestamp;
    if (producer.empty()) {
        if (name.starts_with("jest")) producer = "jest";
        else if (name.starts_with("Mocha")) producer = "mocha";
        else if (!name.empty() && context.hasAttribute("disabled")) producer = "gtest";
    }
    readChildSuites(context, parent, producer);
    parent.custom_data.erase(kMochaFileKey);
}

void readTestsuiteElement(XmlContext& context, Suite& parent, std::string& producer) {
    std::string package = context.attributeValue("package");
    std::string name = context.attributeValue("name");
    std::string file = context.attributeValue("file");
    if (producer.empty()) producer = detectProducer(context, name, package, file);

    if (producer == "jest") {
        if (isScriptExtension(pathExtension(name))) {
            file = name;
            name = pathStem(file);
        }
    } else if (producer == "karma") {
        static const boost::regex blankOrDot(R"([\s\.])", boost::regex::perl);
        name = boost::regex_replace(name, blankOrDot, "_");
        if (!package.empty()) name += "." + package;
    } else if (producer == "mocha" && file.empty()) {
        auto handedOn = parent.custom_data.find(kMochaFileKey);
        if (handedOn != parent.custom_data.end()) file = handedOn->second;
    } else if (producer == "chutzpah") {
        file = name;
        name = pathStem(file);
    } else if (producer == "phpunit") {
        if (file.empty() && context.hasChildElement("testsuite") && (name.empty() || !context.source_root.empty())) {
            readChildSuites(context, parent, producer);  // only a container: no suite of its own
            return;
        }
    } else if (!package.empty()) {
        name = package + "." + name;
    }

    const std::string id = context.attributeValue("id");
    const std::string contextDescription = id.empty() ? name : name + " {" + id + "}";
    if (name.empty()) name = kNamelessName;

    const std::string folder = suiteFolder(context, producer, name, file);
    Suite* holder = folder.empty() ? &parent : parent.findOrCreatePath(folder);
    if (holder != &parent && !parent.start_time.empty()) holder->start_time = parent.start_time;

    Suite* suite = holder->suites.add(name, false);
    readJUnitSuiteContent(context, *suite, producer, file, contextDescription);
    if (isEmptySuite(*suite)) {
        if (producer == "mocha" && !file.empty()) parent.custom_data[kMochaFileKey] = file;
        holder->suites.removeObject(suite);
    }
}

void readSuiteProperties(XmlContext& context, JUnitSuiteReading& reading, std::string& hostname,
                         bool hostnameAttributeEmpty) {
    Suite& suite = reading.suite;
    for (const XmlElement& property : context.current().children()) {
        if (property.name() != "property") continue;
        ElementScope scope(context, property);
        const std::string name = context.attributeValue("name");
        std::string value = context.attributeValue("value");
        if (reading.file.empty() && (name == "file" || name == "featureFile")) {
            if (value.starts_with("file://")) value.erase(0, 7);
            reading.file = value;
            suite.source_file = normalizeSourcePath(context.base_path, reading.file);
        } else if (hostnameAttributeEmpty && name == "hostname") {
            hostname = value;
            suite.setRunner(hostname);
        }
        reading.context->comments.add(name, false)->description = cutWithEllipsis(value, kPropertyValueLimit);
        if (reading.producer.empty()) {
            if (name == "file" || name == "featureFile" || name == "capabilities") reading.producer = "wdio";
            else if (name.starts_with("java.")) reading.producer = ".java";
        }
    }
}

// A `testsuite` inside a `testsuite` (PHPUnit writes one per class and data set): read into the
// suite itself when it names no file and its name continues the suite's with "::", otherwise
// into a child suite.
void readNestedSuite(XmlContext& context, Suite& suite, std::string& producer, std::string& file) {
    std::string name = context.attributeValue("name");
    if (name.empty()) name = kNamelessName;
    producer = "phpunit";
    if (!context.hasAttribute("file") && name.starts_with(suite.name + "::")) {
        // A file the suite has is never replaced, so the level reads it in place: such levels nest
        // deep, and a copy for each would cost the depth times its length. One it has not, the
        // level may find for itself alone.
        std::string own;
        readSuiteContent(context, suite, producer, file.empty() ? own : file, name);
        return;
    }
    suite.type = SuiteType::folder;
    Suite* child = suite.suites.add(name, false);
    readJUnitSuiteContent(context, *child, producer, context.attributeValue("file"), name);
    if (isEmptySuite(*child)) suite.suites.removeObject(child);
}

Annotation& contextAnnotation(Suite& suite, const std::string& description) {
    Annotation& annotation = *suite.annotations.add("Context", true);
    if (annotation.description.empty()) annotation.description = description;
    return annotation;
}

// The suite's properties and output also describe the class suites its cases went to.
void distributeContext(Suite& suite, Annotation& context, const std::vector<Suite*>& classSuites,
                       const std::string& output) {
    for (Suite* classSuite : classSuites) {
        if (classSuite == &suite) continue;  // it has the annotation already
        Annotation* copy = classSuite->annotations.add("Context", false);
        copy->description = suite.name;
        for (const reporter::ReportObject* child : context.children)
            if (auto* comment = dynamic_cast<const Comment*>(child))
                copy->comments.add(comment->name, false)->description = comment->description;
        if (!output.empty()) copy->setTextWithAttachments(output, classSuite->annotations);
    }
}

}  // namespace

void readJUnitReport(XmlContext& context, Suite& suite) {
    std::string producer;
    readJUnitSuite(context, suite, producer);
}

void readJUnitSuite(XmlContext& context, Suite& suite, std::string& producer) {
    if (context.currentTagName() == "testsuites") readTestsuitesElement(context, suite, producer);
    else readTestsuiteElement(context, suite, producer);
    // A mocha root `testsuite` that held nothing leaves its file behind; it must not be written.
    suite.custom_data.erase(kMochaFileKey);
}

void readJUnitSuiteContent(XmlContext& context, Suite& suite, std::string& producer, std::string file,
                           const std::string& contextDescription) {
    readSuiteContent(context, suite, producer, file, contextDescription);
}

namespace {

void readSuiteContent(XmlContext& context, Suite& suite, std::string& producer, std::string& file,
                      const std::string& contextDescription) {
    std::string hostname = context.attributeValue("hostname");
    const bool hostnameAttributeEmpty = hostname.empty();
    suite.type = SuiteType::automatic;
    suite.description = context.attributeValue("description");
    suite.source_file = normalizeSourcePath(context.base_path, file);
    suite.setRunner(hostname);

    // Not kept while the nested levels are read: each would hold the parent's start time again.
    if (std::string timestamp = context.attributeValue("timestamp"); !timestamp.empty())
        suite.start_time = std::move(timestamp);
    else if (auto* parent = dynamic_cast<Suite*>(suite.parent); parent && !parent->start_time.empty())
        suite.start_time = parent->start_time;
    const std::string time = context.attributeValue("time");
    if (!time.empty()) suite.duration = std::max(0.0, parseTimeValue(time, TimeValueMode::seconds));

    JUnitSuiteReading reading{suite, producer, file, hostname, &contextAnnotation(suite, contextDescription), {}, {}, nullptr, nullptr, {}, {}};
    std::string output;
    for (const XmlElement& child : context.current().children()) {
        ElementScope scope(context, child);
        const std::string_view tag = child.name();
        if (tag == "properties") {
            readSuiteProperties(context, reading, hostname, hostnameAttributeEmpty);
        } else if (tag == "testsuite") {
            readNestedSuite(context, suite, producer, file);
            reading.context = &contextAnnotation(suite, contextDescription);
        } else if (tag == "testcase") {
            readJUnitTestcase(context, reading);
        } else if (tag == "system-out" || tag == "system-err") {
            const std::string_view text = context.textInPlace();
            if (!text.empty()) output.append("~~~~~ ").append(tag).append(" ~~~~~\n").append(text).append("\n");
        }
    }

    Annotation& annotation = *reading.context;
    annotation.setTextWithAttachments(output, suite.annotations);
    if (producer == "phpunit" && annotation.description != contextDescription) return;  // read into its parent
    if (!annotation.comments.empty() || annotation.hasContent())
        distributeContext(suite, annotation, reading.classSuites, output);
    else
        suite.annotations.removeObject(&annotation);
}

}  // namespace

}  // namespace zol
