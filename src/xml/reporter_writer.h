// Writes a finished report tree as the client's own "reporter" XML document.
#pragma once

#include <string>

namespace zol {

class OutputFile;
class XmlContext;

namespace reporter {
class Suite;
}

// Writes the tree below `root` to the context's path, pretty-printed, with `product` as the
// document's product version. The file is created afresh (mode 0600, never through a link).
// Throws zol::ErrorBase on every failure, a full disk included.
void writeReporterXml(XmlContext& context, const reporter::Suite& root, const std::string& product);

// The same document written into a file that is already open; `out` is closed on success.
void writeReporterXml(OutputFile& out, const reporter::Suite& root,
                      const std::string& product);

}  // namespace zol
