// Rules the readers of .NET test results (TRX, NUnit, xUnit) share: where an assembly's
// classes sit in the source tree, and the annotations every one of them makes the same way.
#pragma once

#include "report/annotation.h"
#include "xml/xml_context.h"

#include <string>
#include <string_view>

namespace zol {

// True for a ".dll" or ".exe" file, in any letter case.
bool isAssemblyFile(const std::string& path);

// The project folder of a test assembly: for a ".dll" or ".exe" the parent of the nearest
// enclosing "bin" folder (build output lives in <project>/bin/<configuration>/...), else the
// assembly's own folder; for any other file its folder.
std::string assemblyProjectFolder(const std::string& location);

// The folder relative to the source root, "/"-separated; empty when it is the root or lies
// outside it (folder suites never climb out of the source tree).
std::string folderBelowSourceRoot(const XmlContext& context, const std::string& folder);

// Asks the source finder for the C# file below the context's source root that declares the
// class. When found, `file` becomes it and `folder` its folder relative to the source root.
bool findClassSource(const XmlContext& context, const std::string& className, std::string& file,
                     std::string& folder);

// The current element's children `messageTag` and `traceTag` as an annotation's description
// (trimmed, escaped) and "text/plain" content (end trimmed); a trace that only repeats the
// message, or is empty, adds no content.
void readMessageAndTrace(XmlContext& context, reporter::Annotation& annotation, std::string_view messageTag,
                         std::string_view traceTag);

// The current element's text, end trimmed, as the "text/plain" content of a new annotation of
// that name; an empty text makes no annotation.
void addOutputAnnotation(XmlContext& context, reporter::Annotation::Container& annotations, std::string_view name);

}  // namespace zol
