// The XML context: loading a file into the tree and the element functions' text rules.
#include "xml/xml_context.h"

#include "report/istring.h"
#include "system/paths.h"
#include "system/text.h"
#include "xml/xml_parser.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace zol {
namespace {

// White space of the classic locale; bytes of 0x80 and above never are.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimmedEnd(std::string_view text) {
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string escapeAndTrim(std::string_view text, bool trimLeading, bool escape) {
    text = trimmedEnd(text);
    if (trimLeading)
        while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    // Escaping after trimming gives the same text, as "&amp;" and "&lt;" end in no space.
    return escape ? escapeMarkup(text) : std::string(text);
}

}  // namespace

XmlContext::XmlContext(const std::string& path, std::string metadata, std::string base_path)
    : path(path.empty() ? path : absolutePath(path)),
      metadata(std::move(metadata)),
      base_path(std::move(base_path)) {}

XmlContext::~XmlContext() = default;  // a parse still running is stopped

const XmlElement& XmlContext::load() {
    reset();
    document_ = parseXmlFile(path);
    root_ = document_->root();
    return *root_;
}

const XmlElement& XmlContext::loadText(std::string_view xml) {
    reset();
    document_ = parseXmlText(xml);
    root_ = document_->root();
    return *root_;
}

const XmlElement& XmlContext::startLoading() {
    reset();
    background_ = std::make_unique<XmlBackgroundParse>(path);
    try {
        root_ = &background_->root();
    } catch (...) {
        background_.reset();
        throw;
    }
    return *root_;
}

void XmlContext::finishLoading() {
    if (!background_) return;
    try {
        document_ = background_->finish();
    } catch (...) {
        reset();  // a broken file leaves no tree, and no root pointing into it
        throw;
    }
    background_.reset();
}

const XmlElement* XmlContext::nextRootChild(const XmlElement* previous) {
    return background_ ? background_->nextRootChild(previous)
                       : (previous ? previous->nextSibling() : root_ ? root_->firstChild() : nullptr);
}

const XmlElement* XmlContext::root() const { return root_; }

XmlDocument* XmlContext::document() {
    if (document_) return document_.get();
    return background_ ? &background_->document() : nullptr;
}

void XmlContext::reset() {
    background_.reset();
    document_.reset();
    root_ = nullptr;
}

void XmlContext::releaseTextThrough(const XmlElement& element) {
    if (XmlDocument* tree = document()) tree->releaseTextThrough(element);
}

void XmlContext::releaseRead(const XmlElement& child) {
    XmlDocument* tree = document();
    if (tree == nullptr) return;
    tree->releaseTextThrough(child);
    if (element_stack.empty() || element_stack.back() != root_) return;
    // Counted from the root's first child, the first one not given back yet; every child up to
    // this one is complete.
    std::size_t part = tree->releasedRootChildren() + 1;
    const XmlElement* walk = root_->firstChild();
    for (; walk != nullptr && walk != &child; walk = walk->nextSibling()) ++part;
    if (walk == nullptr) return;  // not a child of the root after all
    if (background_) part = std::min(part, background_->releasableRootChildren());
    tree->releaseRootChildrenThrough(part);
}

std::string XmlContext::currentTagName() const { return std::string(current().name()); }

std::string XmlContext::attributeValue(std::string_view name, bool escape) const {
    const XmlAttribute* attribute = current().findAttribute(name);
    if (attribute == nullptr) return {};
    return attributeValue(*attribute, escape);
}

std::string XmlContext::attributeValue(const XmlAttribute& attribute, bool escape) const {
    return escapeAndTrim(attribute.value(), false, escape);
}

bool XmlContext::hasAttribute(std::string_view name) const {
    return current().findAttribute(name) != nullptr;
}

std::string XmlContext::textContent(bool trimBoth, bool escape) const {
    return escapeAndTrim(current().text(), trimBoth, escape);
}

std::string_view XmlContext::textInPlace() const { return trimmedEnd(current().text()); }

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
