// Source placement of .NET assemblies and the annotations the .NET readers share.
#include "convert/results/dotnet.h"

#include "convert/results/source_finder.h"
#include "convert/source_path.h"
#include "report/istring.h"
#include "system/paths.h"

#include <boost/filesystem/path.hpp>


namespace zol {

namespace fs = boost::filesystem;

bool isAssemblyFile(const std::string& path) {
    const std::string extension = pathExtension(path);
    return iequals(extension, ".dll") || iequals(extension, ".exe");
}

std::string assemblyProjectFolder(const std::string& location) {
    const fs::path own = fs::path(location).parent_path();
    if (!isAssemblyFile(location)) return own.string();
    // Searches upward from the assembly's own folder, so the innermost "bin" wins:
    // "/src/App/bin/Debug/App.dll" gives "/src/App". The name is compared exactly, letter case
    // included.
    for (fs::path folder = own; !folder.empty(); folder = folder.parent_path()) {
        if (folder.filename() == "bin") return folder.parent_path().string();
        // A root may report no parent or itself as its parent; without this stop the second form
        // would loop forever.
        if (!folder.has_parent_path() || folder.parent_path() == folder) break;
    }
    return own.string();
}

std::string folderBelowSourceRoot(const XmlContext& context, const std::string& folder) {
    std::string relative = makeRelativePath(context.source_root, folder);
    // The slash in "../" matters: a folder such as "..cache" below the root also starts with two
    // dots and must be kept. An absolute result counts as outside the root as well.
    if (relative == ".." || relative.starts_with("../") || fs::path(relative).is_absolute()) return {};
    return relative;
}

bool findClassSource(const XmlContext& context, const std::string& className, std::string& file,
                     std::string& folder) {
    std::string found;
    // The finder fills a local, so `file` and `folder` keep the caller's values when no source is
    // found.
    if (!findSuiteSourceFile(found, className, context.source_root, ".cs")) return false;
    file = found;
    folder = folderBelowSourceRoot(context, fs::path(found).parent_path().string());
    return true;
}

void readMessageAndTrace(XmlContext& context, reporter::Annotation& annotation, std::string_view messageTag,
                         std::string_view traceTag) {
    // Each child is made the current element while its text is read, because textContent works on
    // the current element. If a tag occurs twice, the later message replaces the earlier
    // description.
    for (const XmlElement& child : context.current().children()) {
        if (child.name() == messageTag) {
            ElementScope scope(context, child);
            annotation.description = context.textContent(true, true);
        } else if (child.name() == traceTag) {
            ElementScope scope(context, child);
            const std::string trace = context.textContent();
            if (!trace.empty() && trace != annotation.description) annotation.setContent(trace, "text/plain");
        }
    }
}

void addOutputAnnotation(XmlContext& context, reporter::Annotation::Container& annotations, std::string_view name) {
    const std::string text = context.textContent();
    if (!text.empty()) annotations.add(name, false)->setContent(text, "text/plain");
}

}  // namespace zol
