// FxCop: a default location carried down the nesting of code elements, overridden by the
// place an issue names itself.
#include "convert/analysis/fxcop.h"

#include "convert/analysis/placement.h"

#include <string>

namespace zol {
namespace {

using reporter::AnnotationLevel;

// What the name of a nested code element stands for in the location of the findings below it.
enum class NameIs { file, line };

// One row of the table that steers the descent in readFxCopNode: which tag opens a nested level,
// and which part of the default location an item's name replaces there.
struct Container {
    std::string_view tag;  // the container; its items have the tag without the last letter
    NameIs name;
};

// A tag that is neither listed here nor "Messages" is skipped together with everything below it.
// "Targets" is absent because readFxCopReport handles it at the top level.
const Container kContainers[] = {
    {"Modules", NameIs::file}, {"Resources", NameIs::file}, {"Namespaces", NameIs::file},
    {"Types", NameIs::file},   {"Members", NameIs::line},   {"Accessors", NameIs::line},
};

// "Accessors" gives "Accessor". The result is a view into `tag`, so it must not outlive that text.
std::string_view singular(std::string_view tag) { return tag.substr(0, tag.size() - 1); }

// "Error" and "Warning" may come with a prefix ("CriticalError", "CriticalWarning").
AnnotationLevel levelOf(const std::string& level) {
    // The search is case-sensitive and matches anywhere in the word. Error is tested first, so a
    // word holding both counts as an error; an empty or unknown word ends up as info.
    if (level.find("Error") != std::string::npos) return AnnotationLevel::error;
    if (level.find("Warning") != std::string::npos) return AnnotationLevel::warn;
    return AnnotationLevel::info;
}

void readMessage(XmlContext& context, IssuePlacement& analysis, const std::string& path, const std::string& file,
                 const std::string& line) {
    const std::string status = context.attributeValue("Status");
    // An empty status counts as active, so such a message is still read.
    if (!status.empty() && status != "Active") return;  // excluded or fixed
    // These belong to the message and are read before the loop, because inside it the current
    // element is the issue.
    const std::string category = context.attributeValue("Category");
    const std::string check = context.attributeValue("CheckId");
    const std::string fix = context.attributeValue("FixCategory");
    const std::string type = context.attributeValue("TypeName");
    forEachChildNamed(context, "Issue", [&] {
        std::string issuePath = context.attributeValue("Path");
        // Path, file and line fall back separately: an issue that gives only a line keeps the
        // inherited folder and file.
        if (issuePath.empty()) issuePath = path;
        std::string issueFile = context.attributeValue("File");
        if (issueFile.empty()) issueFile = file;
        std::string issueLine = context.attributeValue("Line");
        if (issueLine.empty()) issueLine = line;
        const std::string level = context.attributeValue("Level");
        const std::string text = context.textContent(true, true);
        // With check "CA1", category "C", type "T" and name "N" the rule reads "CA1:C.T.N". A fix
        // category "Breaking" turns the text "x" into "*Breaking* x".
        analysis.addIn(issuePath, issueFile,
                       {levelOf(level), issueLine, "", level,
                        check + ":" + category + "." + type + "." + context.attributeValue("Name"),
                        fix.empty() ? text : "*" + fix + "* " + text});
    });
}

}  // namespace

// Each level hands its own location down by argument, so siblings never see each other's names.
// Messages under member "Bar" of type "Foo" default to file "Foo", line "Bar"; those directly
// under the type have an empty line.
void readFxCopNode(XmlContext& context, IssuePlacement& analysis, const std::string& path, const std::string& file,
                   const std::string& line) {
    for (const XmlElement& child : context.current().children()) {
        const std::string_view tag = child.name();
        // The helpers below work on the context's current element, so the child has to be entered
        // before they run.
        const ElementScope scope(context, child);
        if (tag == "Messages") {
            forEachChildNamed(context, "Message", [&] { readMessage(context, analysis, path, file, line); });
            continue;
        }
        for (const Container& container : kContainers) {
            if (tag != container.tag) continue;
            forEachChildNamed(context, singular(tag), [&] {
                const std::string name = context.attributeValue("Name");
                // A member or accessor keeps the file and replaces the line. The other containers
                // replace the file and clear the line, which belonged to the previous file.
                if (container.name == NameIs::line)
                    readFxCopNode(context, analysis, path, file, name);
                else
                    readFxCopNode(context, analysis, path, name, "");
            });
            break;
        }
    }
}

void readFxCopReport(XmlContext& context, reporter::Suite& suite) {
    IssuePlacement analysis(context, suite);
    for (const XmlElement& child : context.current().children()) {
        const std::string_view tag = child.name();
        if (tag != "Targets" && tag != "Namespaces") continue;
        const ElementScope scope(context, child);
        forEachChildNamed(context, singular(tag), [&] {
            std::string name = context.attributeValue("Name");
            // A top-level namespace has no target to take a folder from, so its name serves as the
            // folder and "." as the file.
            if (tag == "Namespaces") {
                readFxCopNode(context, analysis, name, ".", "");
                return;
            }
            const std::string_view macro = "$(ProjectDir)";
            const std::size_t at = name.find(macro);
            // Only the first macro is replaced: "$(ProjectDir)/bin/App.dll" becomes
            // "./bin/App.dll", which splits into folder "./bin" and file "App.dll". That folder
            // holds for the whole target, since readFxCopNode passes `path` on unchanged.
            if (at != std::string::npos) name.replace(at, macro.size(), ".");
            const IssuePath target = splitIssuePath(name);
            readFxCopNode(context, analysis, target.folder, target.file_name, "");
        });
    }
}

}  // namespace zol
