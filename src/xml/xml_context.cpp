// The XML context: loading a file into the tree and the element functions' text rules.
#include "xml/xml_context.h"

#include "report/istring.h"
#include "xml/xml_parser.h"

#include <boost/filesystem/operations.hpp>

namespace zol {
namespace {

// White space of the classic locale; bytes of 0x80 and above never are.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string escapeAndTrim(std::string_view text, bool trimLeading, bool escape) {
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (trimLeading)
        while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    if (!escape) return std::string(text);
    // Escaping after trimming gives the same text, as "&amp;" and "&lt;" end in no space.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

}  // namespace

XmlContext::XmlContext(const std::string& path, std::string metadata, std::string base_path)
    : path(path.empty() ? path : boost::filesystem::absolute(path).string()),
      metadata(std::move(metadata)),
      base_path(std::move(base_path)) {}

XmlContext::~XmlContext() = default;

const XmlElement& XmlContext::load() {
    document_.reset();
    document_ = parseXmlFile(path);
    return *document_->root();
}

const XmlElement& XmlContext::loadText(std::string_view xml) {
    document_.reset();
    document_ = parseXmlText(xml);
    return *document_->root();
}

const XmlElement* XmlContext::root() const { return document_ ? document_->root() : nullptr; }

void XmlContext::releaseTextThrough(const XmlElement& element) {
    if (document_) document_->releaseTextThrough(element);
}

std::string XmlContext::currentTagName() const { return std::string(current().name()); }

std::string XmlContext::attributeValue(std::string_view name, bool escape) const {
    const XmlAttribute* attribute = current().findAttribute(name);
    if (attribute == nullptr) return {};
    return escapeAndTrim(attribute->value(), false, escape);
}

bool XmlContext::hasAttribute(std::string_view name) const {
    return current().findAttribute(name) != nullptr;
}

std::string XmlContext::textContent(bool trimBoth, bool escape) const {
    return escapeAndTrim(current().text(), trimBoth, escape);
}

bool XmlContext::hasChildElement(std::string_view name) const {
    for (const XmlElement& child : current().children())
        if (iequals(child.name(), name)) return true;
    return false;
}

ElementScope::ElementScope(XmlContext& context, const XmlElement& element)
    : context_(context), depth_(context.element_stack.size()) {
    context.element_stack.push_back(&element);
}

ElementScope::~ElementScope() { context_.element_stack.resize(depth_); }

}  // namespace zol
