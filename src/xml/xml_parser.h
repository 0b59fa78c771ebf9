// Reading an XML file into the element tree, safely: no external entity, parameter entity or
// DTD is ever opened or fetched, and entity expansion is bounded.
#pragma once

#include "xml/xml_tree.h"

#include <memory>
#include <string>
#include <string_view>

namespace zol {

// Reads the file. A file that cannot be opened, is not well-formed or is cut short throws
// `zol::ErrorBase` with the parser's message and the line and column; no partial tree is
// ever returned.
std::unique_ptr<XmlDocument> parseXmlFile(const std::string& path);

// The same for a document held in memory.
std::unique_ptr<XmlDocument> parseXmlText(std::string_view text);

}  // namespace zol
