// Pretty-printed XML written straight into an output file, element by element, without a DOM.
#pragma once

#include "files/output_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

// Writes the XML declaration, then elements indented by two blanks per level. Every text
// (attribute values, CDATA) is made XML-safe through toXmlChars and escaped as needed; a CDATA
// text holding "]]>" is split over two sections so that it reads back whole.
class XmlStreamWriter {
public:
    explicit XmlStreamWriter(OutputFile& out);
    // Writes a piece of a document: elements as children of `depth` elements that are open
    // and have children already, indented accordingly; no declaration.
    XmlStreamWriter(OutputFile& out, std::size_t depth);
    // The number of open elements.
    std::size_t depth() const { return open_.size(); }
    // Ends the current element's start tag for children written elsewhere (see the piece
    // constructor) and added to the output in its place.
    void startChildren();

    // Tag and attribute names are the caller's constants: they must outlive the element.
    void startElement(std::string_view tag);
    void attribute(std::string_view name, std::string_view value);
    void attribute(std::string_view name, std::uint64_t value);
    // Fixed notation with six decimals, never an exponent.
    void attribute(std::string_view name, double value);
    // A CDATA section inside the current element; comes before its child elements.
    void cdata(std::string_view text);
    void endElement();
    // Ends the document; every element must have been ended.
    void finish();

private:
    struct OpenElement {
        std::string_view tag;
        bool startTagOpen = true;
        bool hasChildElements = false;
    };

    void closeStartTag();
    void newLine(std::size_t depth);
    void writeEscapedAttribute(std::string_view text);
    void writeCdataText(std::string_view text);

    OutputFile& out_;
    std::vector<OpenElement> open_;
    std::string scratch_;
};

// The text as XML 1.0 allows it: what toXmlChars blanks is blanked, the rest stays UTF-8.
// Returns `text` itself (no copy) when nothing needs to change; else fills `scratch`.
std::string_view xmlSafeText(std::string_view text, std::string& scratch);

}  // namespace zol
