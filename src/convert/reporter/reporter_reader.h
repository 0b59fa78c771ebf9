// Reads the client's own "reporter" XML back into report objects.
#pragma once

namespace zol {

class XmlContext;

namespace reporter {
class Annotation;
class Case;
class Suite;
}  // namespace reporter

// The current element (top of the context's element stack) is a `reporter` root: checks its
// schema version and adds its `test_suite`, `test_case` and `annotation` children to `target`.
void readReporterDocument(XmlContext& context, reporter::Suite& target);

// The current element is the `test_suite` element that `suite` was just added for.
void readReporterSuite(XmlContext& context, reporter::Suite& suite);
// The current element is a `test_case` element; `testCase` was added and its status set.
void readReporterCase(XmlContext& context, reporter::Case& testCase);
// The current element is an `annotation` element that `annotation` was just added for.
void readReporterAnnotation(XmlContext& context, reporter::Annotation& annotation);

// All of them throw zol::ErrorBase for an element that lacks its name, label or status, and
// leave the element stack as they found it. Custom data under the client's reserved "__VX_"
// keys is not taken from the document.

}  // namespace zol
