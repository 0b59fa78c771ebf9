// Reads xUnit.net result files (an `assemblies` or `assembly` root), in both the form that
// groups tests in `class` elements and the one that groups them in `collection` elements.
#pragma once

#include "report/suite.h"
#include "xml/xml_context.h"

#include <string>

namespace zol {

// Reads the current `assemblies` or `assembly` element into the temporary suite. Throws
// `zol::ErrorBase` for a class or collection without a name.
void readXUnitAssemblies(XmlContext& context, reporter::Suite& report);

// Reads the current `class` or `collection` element into its suite; `location` is the source
// file (or the assembly) the suite stands for.
void readXUnitClass(XmlContext& context, reporter::Suite& suite, const std::string& location);

// Reads the current `test` element into its case.
void readXUnitTest(XmlContext& context, reporter::Case& testCase);

// Reads the current `failure` element into an annotation.
void readXUnitFailure(XmlContext& context, reporter::Annotation& annotation);

}  // namespace zol
