// Streaming pretty-printer for the client's own XML output.
#include "xml/xml_stream_writer.h"

#include "system/error.h"
#include "xml/xml_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zol {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";
// What xmlSafeText converts at a time.
constexpr std::size_t kSafeTextPiece = 64 * 1024;
constexpr std::string_view kIndent = "                                                                ";

// Tab, line feed, carriage return and printable ASCII pass through toXmlChars unchanged.
bool isPlainAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
    }
    return true;
}

}  // namespace

std::string_view xmlSafeText(std::string_view text, std::string& scratch) {
    if (isPlainAscii(text)) return text;
    scratch.clear();
    scratch.reserve(text.size());  // exact for UTF-8; only bytes taken as Latin-1 grow
    // A piece at a time, each ended before a byte that is no UTF-8 continuation byte, so no
    // character is cut and every piece reads as it would within the whole text: a long text
    // costs this one copy, not the library's 16-bit form of all of it.
    std::string piece;
    while (!text.empty()) {
        std::size_t end = std::min(text.size(), kSafeTextPiece);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        // toXmlChars reads up to a zero byte; a zero is no XML character either, so it becomes a blank.
        const std::size_t zero = text.substr(0, end).find('\0');
        piece.assign(text.substr(0, std::min(end, zero)));
        const std::vector<XMLCh> wide = toXmlChars(piece.c_str());
        scratch += xmlToUtf8(wide.data());
        if (zero != std::string_view::npos) {
            scratch += ' ';
            end = zero + 1;
        }
        text.remove_prefix(end);
    }
    return scratch;
}

XmlStreamWriter::XmlStreamWriter(OutputFile& out) : out_(out) {
    out_.write(kDeclaration);
}

XmlStreamWriter::XmlStreamWriter(OutputFile& out, std::size_t depth)
    : out_(out), open_(depth, OpenElement{{}, false, true}) {}

void XmlStreamWriter::startChildren() {
    closeStartTag();
    open_.back().hasChildElements = true;
}

void XmlStreamWriter::newLine(std::size_t depth) {
    out_.write('\n');
    std::size_t blanks = depth * 2;
    while (blanks > 0) {
        const std::size_t step = std::min(blanks, kIndent.size());
        out_.write(kIndent.substr(0, step));
        blanks -= step;
    }
}

void XmlStreamWriter::closeStartTag() {
    OpenElement& current = open_.back();
    if (current.startTagOpen) {
        out_.write('>');
        current.startTagOpen = false;
    }
}

void XmlStreamWriter::startElement(std::string_view tag) {
    if (!open_.empty()) {
        closeStartTag();
        open_.back().hasChildElements = true;
        newLine(open_.size());
    }
    out_.write('<');
    out_.write(tag);
    open_.push_back(OpenElement{tag});
}

void XmlStreamWriter::attribute(std::string_view name, std::string_view value) {
    out_.write(' ');
    out_.write(name);
    out_.write("=\"");
    writeEscapedAttribute(xmlSafeText(value, scratch_));
    out_.write('"');
}

void XmlStreamWriter::attribute(std::string_view name, std::uint64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    attribute(name, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void XmlStreamWriter::attribute(std::string_view name, double value) {
    // Large enough for the longest fixed form of a double (309 digits) and the decimals.
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    attribute(name, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void XmlStreamWriter::writeEscapedAttribute(std::string_view text) {
    std::size_t plain = 0;  // start of the run not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* replacement = nullptr;
        switch (text[i]) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '"': replacement = "&quot;"; break;
            // Character references keep these from being turned into blanks when read back.
            case '\t': replacement = "&#x9;"; break;
            case '\n': replacement = "&#xA;"; break;
            case '\r': replacement = "&#xD;"; break;
            default: continue;
        }
        out_.write(text.substr(plain, i - plain));
        out_.write(std::string_view(replacement));
        plain = i + 1;
    }
    out_.write(text.substr(plain));
}

void XmlStreamWriter::cdata(std::string_view text) {
    closeStartTag();
    writeCdataText(xmlSafeText(text, scratch_));
}

void XmlStreamWriter::writeCdataText(std::string_view text) {
    out_.write("<![CDATA[");
    // "]]>" would end the section: end it after "]]" and carry ">" into the next one.
    std::size_t from = 0;
    for (std::size_t at = text.find("]]>"); at != std::string_view::npos; at = text.find("]]>", at + 2)) {
        out_.write(text.substr(from, at + 2 - from));
        out_.write("]]><![CDATA[");
        from = at + 2;
    }
    out_.write(text.substr(from));
    out_.write("]]>");
}

void XmlStreamWriter::endElement() {
    const OpenElement current = open_.back();
    open_.pop_back();
    if (current.startTagOpen) {
        out_.write("/>");
        return;
    }
    if (current.hasChildElements) newLine(open_.size());
    out_.write("</");
    out_.write(current.tag);
    out_.write('>');
}

void XmlStreamWriter::finish() {
    if (!open_.empty()) throw ErrorBase("XML element <%.*s> was not ended", static_cast<int>(open_.back().tag.size()), open_.back().tag.data());
    out_.write('\n');
}

}  // namespace zol
