// Lookups on the element tree and the ownership of its storage.
#include "xml/xml_tree.h"

#include <cstdlib>

namespace zol {

const XmlAttribute* XmlElement::findAttribute(std::string_view name) const {
    for (const XmlAttribute& attribute : attributes())
        if (attribute.name() == name) return &attribute;
    return nullptr;
}

XmlDocument::XmlDocument() : elements_(4096), attributes_(8192), values_(256 * 1024) {}

XmlDocument::~XmlDocument() { std::free(text_); }

}  // namespace zol
