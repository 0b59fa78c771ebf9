// Lookups on the element tree and the ownership of its storage.
#include "xml/xml_tree.h"

namespace zol {

const XmlAttribute* XmlElement::findAttribute(std::string_view name) const {
    for (const XmlAttribute& attribute : attributes())
        if (attribute.name() == name) return &attribute;
    return nullptr;
}

}  // namespace zol
