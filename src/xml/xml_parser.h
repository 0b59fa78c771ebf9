// Reading an XML file into the element tree, safely: no external entity, parameter entity or
// DTD is ever opened or fetched, and entity expansion is bounded.
#pragma once

#include "xml/xml_tree.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zol {

// How deep elements may nest; the root element is level 1. A deeper document fails while it
// is read, so no reader or tree walk ever meets one.
//
// Why 256: real producers nest far less. JUnit suites rarely pass a few dozen levels, NUnit
// nests one suite per namespace part, coverage and analysis formats stay under ten levels
// (libxml2 refuses documents deeper than 256 by default as well). The readers recurse once per
// level (nested JUnit suites, reporter-XML suites), and the report tree made from a document,
// at most this many suites below at most twice kMaxFolderDepth folders, is merged, counted,
// sorted, written and destroyed recursively. A 10,000-level JUnit file overflowed the 8 MiB
// main-thread stack (4,000 levels with the sanitizers); the deepest tree a push can build under
// these limits (383 suites, the innermost from a document at this depth) runs in 1 MiB of stack
// even with the sanitizers, an eighth of the default. All reading runs on the main thread.
// The XML library's namespace bookkeeping costs time in proportion to the depth at every
// element: stopping at this depth also bounds the time a hostile document takes.
inline constexpr std::size_t kMaxXmlDepth = 256;

// Reads the file. A file that cannot be opened, is not well-formed or is cut short throws
// `zol::ErrorBase` with the parser's message and the line and column; no partial tree is
// ever returned.
std::unique_ptr<XmlDocument> parseXmlFile(const std::string& path);

// The same for a document held in memory.
std::unique_ptr<XmlDocument> parseXmlText(std::string_view text);

struct XmlParseProgress;

// A file read into its tree on a thread of its own, so the caller can read the root's children
// while later ones are still being parsed. Every element the calls below hand out is complete.
// A file that cannot be read fails exactly as parseXmlFile would, from whichever call meets
// the failure first. When the system refuses the thread, the constructor parses the whole file.
class XmlBackgroundParse {
public:
    explicit XmlBackgroundParse(const std::string& path);
    // Stops a parse that is still running; its failure, if any, is dropped.
    ~XmlBackgroundParse();
    XmlBackgroundParse(const XmlBackgroundParse&) = delete;
    XmlBackgroundParse& operator=(const XmlBackgroundParse&) = delete;

    // Waits for the root's start tag and returns the root (its name and attributes are read;
    // its children are not yet).
    const XmlElement& root();
    // Waits until the root's child after `previous` (the first one for null) is complete and
    // returns it; null when the root has no further child.
    const XmlElement* nextRootChild(const XmlElement* previous);
    // How many of the root's children may be given back now: those whose next sibling is
    // complete (the parser links a child to the next one when that one starts), or every
    // complete child once the parse has ended.
    std::size_t releasableRootChildren();
    // Waits for the end of the parse and hands over the complete tree.
    std::unique_ptr<XmlDocument> finish();
    // The tree being built, for releasing what the reader is done with.
    XmlDocument& document() { return *document_; }

private:
    std::unique_ptr<XmlDocument> document_;
    std::unique_ptr<XmlParseProgress> progress_;
    std::size_t handed_out_ = 0;  // the root's children handed to the reader so far
};

}  // namespace zol
