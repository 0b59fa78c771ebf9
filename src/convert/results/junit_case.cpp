// JUnit test cases: where each lands (its suite or a class suite beside it, in folder suites
// that mirror the source tree), and its outcome, failures, output and properties.
#include "convert/failure_text.h"
#include "convert/reading.h"
#include "convert/results/junit_reader.h"
#include "convert/results/source_finder.h"
#include "convert/source_path.h"
#include "report/time_value.h"
#include "system/paths.h"
#include "system/text.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cstdio>

namespace zol {

using reporter::Annotation;
using reporter::AnnotationLevel;
using reporter::Case;
using reporter::CaseStatus;
using reporter::Suite;
using reporter::SuiteType;

namespace {

namespace fs = boost::filesystem;

// The name after a prefix of `length` characters, without leading white space; "~" when empty.
std::string afterPrefix(const std::string& name, std::size_t length) {
    // `length` must not exceed the name's size, or substr throws; callers check the prefix with
    // starts_with first. "test:  adds" with length 5 gives "adds", and "test:" alone gives "~".
    std::string rest = trimmedLeft(name.substr(length));
    return rest.empty() ? "~" : rest;
}

std::string replaced(std::string text, const char* from, const char* to) {
    boost::algorithm::replace_all(text, from, to);
    return text;
}

// The case joins its suite before it is read, so readJUnitCase works on a case that already has
// its place in the report. The `testcase` element must still be the current one.
void addCase(XmlContext& context, Suite& suite, const std::string& name) {
    readJUnitCase(context, *suite.cases.add(name, false));
}

// The class suite of that name under `holder`, made and described when it holds nothing yet.
Suite& classSuite(XmlContext& context, JUnitSuiteReading& reading, Suite& holder, const std::string& name,
                  const std::string& caseFile) {
    // Shortcut for runs of cases from one class. The holder is compared too, since the same class
    // name in two folders means two suites. A remembered suite that is still empty takes the long
    // way, so that it gets described.
    if (reading.lastClassSuite && reading.lastClassHolder == &holder && reading.lastClassName == name &&
        !reading.lastClassSuite->children.empty())
        return *reading.lastClassSuite;
    Suite* suite = holder.suites.add(name, true);
    reading.lastClassSuite = suite;
    reading.lastClassHolder = &holder;
    reading.lastClassName = name;
    // insert reports true only for a suite not seen before, so `classSuites` lists each suite
    // once, in the order of first use, however often the cases switch between classes.
    if (reading.classSuitesSeen.insert(suite).second) reading.classSuites.push_back(suite);
    // Only an empty suite is described; one that already holds something keeps its type, source
    // file, runner and start time. Callers add a case right after this call, so the next call
    // finds the suite filled.
    if (suite->children.empty()) {
        suite->type = SuiteType::automatic;
        suite->source_file = normalizeSourcePath(context.base_path, caseFile);
        suite->setRunner(reading.hostname);
        if (!reading.suite.start_time.empty()) suite->start_time = reading.suite.start_time;
    }
    return *suite;
}

// A case that stays in the suite read from the `testsuite` element.
void addToOwnSuite(XmlContext& context, JUnitSuiteReading& reading, const std::string& name) {
    if (reading.producer == "gtest") {
        // Parameterised GoogleTest cases: the parameter of each instance, once per label.
        const auto slash = name.rfind('/');
        // "Suite/Works/0" gives the instance "0" and the labels "value_param0" and "type_param0";
        // a name without a slash is used whole. The first value seen for a label stays, and later
        // cases with the same label add nothing.
        const std::string instance = slash == std::string::npos ? name : name.substr(slash + 1);
        for (const char* attribute : {"value_param", "type_param"}) {
            const std::string value = context.attributeValue(attribute);
            const std::string label = attribute + instance;
            if (value.empty() || reading.context->comments.count(label)) continue;
            reading.context->comments.add(label, false)->description = value;
        }
    }
    addCase(context, reading.suite, name);
}

// pytest class names are module paths ("pkg.test_mod.TestClass"): the module file is looked for
// in the working folder, then below the source root.
void pytestModule(const std::string& sourceRoot, const std::string& className, std::string& file,
                  std::string& lookup) {
    // With "pkg.test_mod.TestClass" the first guess is the file "pkg/test_mod/TestClass.py" and
    // the lookup name "TestClass". That guess is right when the class name is only a module path;
    // the steps below handle a class inside a module or package.
    const std::string modulePath = replaced(className, ".", "/");
    file = modulePath + ".py";
    lookup = pathStem(file);
    const fs::path path(file);
    // A file found from the working folder ends the search, and so does a rooted path, which
    // cannot be looked for below another folder.
    if (pathExists(file) || path.has_root_directory()) return;
    if (isFolder(modulePath)) {
        file = (fs::path(modulePath) / "__init__.py").string();
    } else if (path.has_parent_path() && isFolder(path.parent_path().string())) {
        // The parent is a package folder, so the class is taken to sit in its "__init__.py":
        // "pkg.TestA" becomes "pkg/__init__.py" with the lookup name "pkg.TestA".
        file = (path.parent_path() / "__init__.py").string();
        lookup = pathStem(path.parent_path().string()) + "." + lookup;
    } else if (!resolveAgainstAncestors(sourceRoot, file)) {
        // The last part was no module, so it is taken as a class in the module before it:
        // "pkg/test_mod/TestClass.py" becomes "pkg/test_mod.py", looked up as
        // "test_mod.TestClass". A name without a dot has no such module and leaves `file` empty.
        file = path.parent_path().string();
        if (file.empty()) return;
        lookup = pathStem(file) + "." + lookup;
        file += ".py";
        // An empty `file` is the signal for placeBySource to ask the source finder instead.
        if (!resolveAgainstAncestors(sourceRoot, file)) file.clear();
    }
}

// With a source root: the class suite's source file, its cleaned name and its folder.
void placeBySource(XmlContext& context, JUnitSuiteReading& reading, std::string& className, std::string& caseName,
                   std::string& file, std::string& folder) {
    const std::string& root = context.source_root;
    const std::string& producer = reading.producer;
    const std::string& suiteName = reading.suite.name;
    // Each producer's branch settles up to three things: `file`, the source if it is already
    // known; `lookup`, the name to find in the sources; and `prefix`, a label shown before the
    // class. The shared steps after the branches turn them into the class name and folder.
    std::string lookup = className;
    std::string prefix;
    if (producer == "pytest") {
        pytestModule(root, className, file, lookup);
    } else if (producer == "rspec") {
        // Without a file attribute "spec.models.user_spec" becomes "spec/models/user_spec.rb". The
        // lookup name is then "user", and the class name is cut further down to "user_spec".
        if (file.empty()) file = replaced(className, ".", "/") + ".rb";
        lookup = pathStem(file);
        const auto suffix = lookup.rfind("_spec");  // RSpec files are named "<name>_spec.rb"
        if (suffix != std::string::npos) lookup.erase(suffix, 5);
        if (!pathExists(file) && !fs::path(file).has_root_directory() && !resolveAgainstAncestors(root, file))
            file.clear();
    } else if (producer == "karma") {
        // For the suite "Browser", the class "Browser.Calculator" and the case "Calculator adds",
        // the lookup name is "Calculator" and the case becomes "adds". The class suite ends up as
        // "Browser | Calculator".
        if (className.starts_with(suiteName)) {
            prefix = suiteName;
            lookup = withoutLeading(lookup.substr(suiteName.size()), ".");
            if (caseName.starts_with(lookup)) caseName = afterPrefix(caseName, lookup.size());
        }
    } else if (producer == "wdio") {
        // The capabilities become the prefix even when the class name does not start with them;
        // only the lookup name depends on that match. Capabilities "linux" and class "linux.Login"
        // give "linux | Login".
        if (const auto* capabilities = reading.context->comments.find("capabilities")) {
            prefix = capabilities->second.front()->description;
            if (lookup.starts_with(prefix)) lookup = withoutLeading(lookup.substr(prefix.size()), ".");
        }
    } else if (producer == "testem") {
        if (caseName.starts_with("ESLint") || caseName.starts_with("JSHint") || caseName.starts_with("TemplateLint")) {
            // Lint cases are grouped without asking the finder: a non-empty `file` is enough to
            // skip it. A class "Browser" becomes "Browser | Lint".
            file = (fs::path(root) / "sa").string();
            prefix = className;
            lookup = "Lint";
        } else if (SourceMatch match; findSuiteSource(match, caseName, root, producer)) {
            // Here the case name, not the class name, leads to the source. With the match "Login"
            // the case "Login: shows form" becomes "shows form", and the old class name stays
            // visible as the prefix.
            file = match.filePath;
            prefix = className;
            lookup = match.qualifiedName;
            if (caseName.starts_with(lookup)) caseName = withoutLeading(caseName.substr(lookup.size()), ": ");
        }
    }

    // The finder is asked only when no branch settled the file. If it finds nothing, the class
    // name and folder stay as they came in, though a karma case name may already be shortened.
    if (file.empty() && !findSuiteSourceFile(file, lookup, root, producer)) return;
    if (!lookup.empty()) {
        // Drops what stands before the lookup name: "pkg.test_mod.TestClass" with
        // "test_mod.TestClass" becomes "test_mod.TestClass". A class name that does not contain
        // the lookup name is replaced by it.
        const auto at = className.find(lookup);
        className = className.size() < lookup.size() || at == std::string::npos ? lookup : className.substr(at);
    }
    if (!prefix.empty()) className = prefix + " | " + className;
    folder = folderBelowRoot(root, file);
}

// placeBySource, answered again for a case that repeats the last class placed. Karma, testem
// and wdio placements also read the case name or the suite's properties: those are not kept.
void placeClass(XmlContext& context, JUnitSuiteReading& reading, std::string& className, std::string& caseName,
                std::string& file, std::string& folder) {
    const std::string& producer = reading.producer;
    const bool byClassAlone = producer != "karma" && producer != "testem" && producer != "wdio";
    auto& last = reading.lastPlacement;
    // All three incoming values must match, because placeBySource can start from a given file as
    // well as from the class. The case name needs no check: for these producers it is neither read
    // nor changed.
    if (byClassAlone && last && last->producer == producer && last->className == className && last->file == file) {
        className = last->placedClassName;
        file = last->placedFile;
        folder = last->folder;
        return;
    }
    // Takes the incoming class name and file before placeBySource overwrites them, as they are the
    // key for the next case. A failed placement is remembered too, so the finder is not asked
    // again for each case of that class.
    JUnitClassPlacement placement{producer, className, file, {}, {}, {}};
    placeBySource(context, reading, className, caseName, file, folder);
    if (!byClassAlone) return;
    placement.placedClassName = className;
    placement.placedFile = file;
    placement.folder = folder;
    last = std::move(placement);
}

// mocha-junit-reporter writes the title path into the case name and the test's own title into
// the class name; the class becomes the outermost describe block.
void mochaNames(const std::string& suiteName, std::string& className, std::string& caseName) {
    // Class "adds numbers" with case "Calculator adds numbers" is turned round into class
    // "Calculator" and case "adds numbers".
    if (className.size() < caseName.size() && caseName.ends_with(className)) {
        std::string rest = trimmedRight(caseName.substr(0, caseName.size() - className.size()));
        caseName = className;
        className = rest;
    } else if (caseName.size() < className.size() && className.ends_with(caseName)) {
        // The opposite layout: class "Calculator adds numbers" with case "adds numbers" leaves the
        // class "Calculator".
        className = trimmedRight(className.substr(0, className.size() - caseName.size()));
    }
    // Moves an inner describe block from the class to the case: suite "divides", class "Calculator
    // divides" and case "by zero" give class "Calculator" and case "divides by zero". A class
    // equal to the suite name is left alone, as nothing would remain of it.
    if (suiteName.size() < className.size() && className.ends_with(suiteName)) {
        className = trimmedRight(className.substr(0, className.size() - suiteName.size()));
        caseName = suiteName + " " + caseName;
    }
}

std::string skippedDescription(XmlContext& context) {
    const std::string type = context.attributeValue("type");
    const std::string message = context.attributeValue("message", true);
    auto textOrMessage = [&] {
        std::string text = context.textContent(true, true);
        return text.empty() ? message : text;
    };
    // The type is checked before the messages, so an expected failure keeps its own message as the
    // reason.
    if (type == "pytest.xfail") return "xfailed: " + message;
    // This message is a fixed phrase, so the element's text is preferred as the reason; without
    // text the result is "xfailed: expected test failure".
    if (message == "expected test failure") return "xfailed: " + textOrMessage();
    // The case still counts as not applicable, since the caller sets that status for any `skipped`
    // element; only the prefix tells that the test passed.
    if (message == "xfail-marked test passes unexpectedly") return "xpassed: " + message;
    if (message == "collection skipped") return textOrMessage();
    return message;
}

// `number` counts the failure elements of one case from 1, with "failure" and "error" sharing the
// count.
void readFailure(XmlContext& context, Case& testCase, const std::string& tag, int number) {
    const bool isError = tag == "error";
    Annotation& annotation = addFailureAnnotation(testCase, number, tag, isError);
    const std::string type = context.attributeValue("type");
    const std::string message = context.attributeValue("message", true);
    // The text is read where the tree holds it: a test's whole output may stand in it.
    FailureSummary summary = summarizeFailure(type, message, context.textInPlace(), isError);
    annotation.description = std::move(summary.description);
    // When the summary leaves no content, the annotation carries the description alone.
    if (!summary.content.empty()) annotation.setContent(summary.content, "text/plain");
}

void readCaseProperties(XmlContext& context, Case& testCase) {
    for (const XmlElement& property : context.current().children()) {
        if (property.name() != "property") continue;
        ElementScope scope(context, property);
        const std::string name = context.attributeValue("name");
        // A `value` attribute wins even when it is empty; the element's text is read only when the
        // attribute is absent.
        const std::string value =
            context.hasAttribute("value") ? context.attributeValue("value") : context.textContent(true);
        // Replaces a description taken from the `description` attribute. Against a `skipped`
        // element, whichever comes later in the document wins.
        if (name == "description") testCase.description = value;
        else setContentCustomData(testCase, name, value);
    }
}

}  // namespace

void readJUnitTestcase(XmlContext& context, JUnitSuiteReading& reading) {
    Suite& suite = reading.suite;
    // Class suites go beside the suite being read, under its parent. A suite whose parent is not a
    // suite holds them itself.
    Suite* parent = dynamic_cast<Suite*>(suite.parent);
    if (!parent) parent = &suite;
    // A reference on purpose: a producer recognised from one case is kept in `reading` for the
    // cases that follow.
    std::string& producer = reading.producer;

    std::string caseName = context.attributeValue("name");
    if (caseName.empty()) caseName = kNamelessName;
    std::string className = context.attributeValue("classname");

    if (!context.hasAttribute("classname") && !context.hasAttribute("class")) {
        if (producer == "chutzpah") {
            // "Module: test" names the module the test belongs to.
            const auto colon = caseName.find(':');
            // The first colon splits the name: "Math:adds" goes to the suite "Math" as "adds", and
            // "Math:" becomes the case "~". A name without a colon stays in the suite being read.
            if (colon != std::string::npos) {
                std::string name = caseName.substr(colon + 1);
                Suite& module = classSuite(context, reading, *parent, caseName.substr(0, colon), reading.file);
                addCase(context, module, name.empty() ? "~" : name);
                return;
            }
        } else if (caseName.starts_with(suite.name)) {
            // In the suite "Calculator", "Calculator adds" becomes "adds", and a case named just
            // "Calculator" becomes "~".
            caseName = afterPrefix(caseName, suite.name.size());
        } else if (caseName.starts_with("test:")) {
            caseName = afterPrefix(caseName, 5);
        }
        addToOwnSuite(context, reading, caseName);
        return;
    }

    if (producer.empty() && context.hasAttribute("class")) producer = "phpunit";
    if (producer == "pytest") {
        // A skipped collection names a module, not a test. Class "tests" and name "test_db" become
        // the class "tests.test_db" with a case "collection skipped". This has to precede the
        // check for an empty class name, or such a case without a class would stay in the suite
        // being read.
        for (const XmlElement& child : context.current().children()) {
            if (child.name() != "skipped") continue;
            ElementScope scope(context, child);
            if (context.attributeValue("message", true) == "collection skipped") {
                className = className.empty() ? caseName : className + "." + caseName;
                caseName = "collection skipped";
            }
            // Only the first `skipped` child is looked at.
            break;
        }
    } else if (producer == "phpunit") {
        // A non-empty `classname` is preferred. Otherwise the namespace separators become dots, so
        // "App\Tests\UserTest" gives "App.Tests.UserTest".
        if (className.empty()) className = replaced(context.attributeValue("class"), "\\", ".");
    } else if (producer == "jest") {
        // Equal names say nothing about a class, so the class is cleared and the case stays in the
        // suite being read. In the suite "Calculator", "Calculator adds" is shortened to "adds";
        // the size check keeps a case named exactly like the suite from losing its whole name.
        if (className == caseName) {
            className.clear();
            if (caseName.size() > suite.name.size() && caseName.starts_with(suite.name))
                caseName.erase(0, suite.name.size());
        } else if (className.size() < caseName.size() && caseName.starts_with(className)) {
            caseName.erase(0, className.size());
        }
        caseName = trimmedLeft(caseName);
        // The first case that names a file gives it to the whole suite; later cases without a file
        // of their own fall back on it.
        if (reading.file.empty() && context.hasAttribute("file")) {
            reading.file = context.attributeValue("file");
            suite.source_file = normalizeSourcePath(context.base_path, reading.file);
        }
    }
    if (className.empty() || className == suite.name) {
        addToOwnSuite(context, reading, caseName);
        return;
    }

    // The case's own file goes before the suite's, as cases of one suite may come from several
    // files.
    std::string caseFile = context.hasAttribute("file") ? context.attributeValue("file") : reading.file;
    std::string folder;
    if (producer == "mocha" && !reading.file.empty()) mochaNames(suite.name, className, caseName);
    // May change the class name, case name and file, so it has to run before the suite is looked
    // up by them. Without a source root the folder stays empty and the class suite goes directly
    // under `parent`.
    if (!context.source_root.empty()) placeClass(context, reading, className, caseName, caseFile, folder);

    // Folders mirror the source tree from the top of the report, as the suites' own folders do:
    // taken from the suite's parent they would repeat a folder the suite already sits in.
    Suite* holder = folder.empty() ? parent : parent->findOrCreatePath("/" + folder);
    // Folder suites are given the start of the suite they hang under; an empty start never
    // overwrites theirs.
    if (holder != parent && !parent->start_time.empty()) holder->start_time = parent->start_time;
    addCase(context, classSuite(context, reading, *holder, className, caseFile), caseName);
}

void readJUnitCase(XmlContext& context, Case& testCase) {
    testCase.description = context.attributeValue("description");
    startWithSuite(testCase);
    const std::string time = context.attributeValue("time");
    if (!time.empty()) {
        testCase.fixDuration(parseTimeValue(time, TimeValueMode::seconds));
    }
    // Passed is only the starting point, for a case without outcome elements. It must be set
    // before the children and attributes are read, so that what they report is not overwritten.
    testCase.setStatus(CaseStatus::passed);

    int failures = 0;
    for (const XmlElement& child : context.current().children()) {
        // The helpers below read the current element, so each child is entered for the length of
        // its turn.
        ElementScope scope(context, child);
        const std::string tag(child.name());
        if (isFailureWord(tag)) {
            readFailure(context, testCase, tag, ++failures);
        } else if (tag == "skipped") {
            testCase.setStatus(CaseStatus::not_applicable);
            testCase.description = skippedDescription(context);
        } else if (tag == "system-out" || tag == "system-err") {
            const std::string_view text = context.textInPlace();
            // The text is viewed in the tree instead of copied, and empty output makes no
            // annotation.
            if (!text.empty()) testCase.annotations.add(tag, false)->setTextWithAttachments(text, testCase.annotations);
        } else if (tag == "properties") {
            readCaseProperties(context, testCase);
        }
    }

    // Attributes not to be repeated as custom data. A name missing here lands in the case's custom
    // data, so an attribute that gains its own handling has to be added to the list.
    static const std::set<std::string> consumed{"type_param", "value_param", "class", "file", "line",
                                                "assertions", "name", "description", "time", "classname"};
    for (const XmlAttribute& attribute : context.current().attributes()) {
        const std::string name(attribute.name());
        const std::string value = context.attributeValue(attribute);
        // `status` and `result` are handled before the list is consulted, so neither becomes
        // custom data, whatever its value. Values other than those named leave the case's status
        // as the children set it.
        if (name == "status") {
            // "notrun" (GoogleTest, CTest) and "disabled" (CTest) tests never ran.
            if (value == "notrun" || value == "disabled") testCase.setStatus(CaseStatus::not_applicable);
        } else if (name == "result") {
            if (value == "skipped" || value == "suppressed") testCase.setStatus(CaseStatus::not_applicable);
        } else if (!consumed.count(name)) {
            setContentCustomData(testCase, name, value);
        }
    }
}

}  // namespace zol
