// Conversion of one XML report file: the format is recognised by the document's root element
// and the file is handed to the reader of that format.
#pragma once

#include "xml/xml_context.h"

namespace zol {

namespace reporter {
class Suite;
}  // namespace reporter

// Reads the file named by the context into `suite` (a temporary suite of the caller) through
// the reader of its format. Records "__VX_origin" and, when there is metadata, "__VX_metadata",
// unless the file is not well-formed. Such a file fails with the parser's error even when its
// reader, reading while the file was still being parsed, met a problem first; what the reader
// put into `suite` by then is left for the caller to drop with the suite.
// Every failure leaves as `zol::ErrorBase`; the element stack is as it was on entry.
void convertXmlReport(XmlContext& context, reporter::Suite& suite);

// Sets the context's source root from the metadata text when it names a folder (absolute and
// normal); otherwise clears it and, for a non-empty text, sets "__VX_invalid" to that text.
void checkSourceRoot(XmlContext& context, reporter::Suite& suite);

// The name of the format whose reader takes a document with the current element as its root
// ("JUnit", "TRX", ...), or null for an unknown root.
const char* xmlReportFormat(const XmlContext& context);

}  // namespace zol
