// Writes a finished report tree as the client's own "reporter" XML document.
#pragma once

#include <string>

namespace zol {

class OutputFile;
class XmlContext;

namespace reporter {
class Suite;
}

// Writes the tree below `root` to a new file at the context's path, pretty-printed, with
// `product` as the document's product version; when that name is taken the file is made beside
// it (see OutputFile::create). Returns the path written. Throws zol::ErrorBase on every failure,
// a full disk included.
std::string writeReporterXml(XmlContext& context, const reporter::Suite& root, const std::string& product);

// The same document written into a file that is already open; `out` is closed on success.
void writeReporterXml(OutputFile& out, const reporter::Suite& root,
                      const std::string& product);

}  // namespace zol
