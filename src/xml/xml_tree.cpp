// Lookups on the element tree and the ownership of its storage.
#include "xml/xml_tree.h"

#include <sys/mman.h>

#include <cstdint>

namespace zol {

const XmlAttribute* XmlElement::findAttribute(std::string_view name) const {
    for (const XmlAttribute& attribute : attributes())
        if (attribute.name() == name) return &attribute;
    return nullptr;
}

void XmlDocument::releaseTextThrough(const XmlElement& element) {
    const std::string_view text = element.text();
    const char* const end = text.data() + text.size();
    // Only the region's bounds are checked: the builder may still be appending beyond the end.
    if (text.data() < text_.data() || end > text_.data() + text_.size()) return;
    const char* const from = text_released_ ? text_released_ : text_.data();  // page-aligned
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) / kHugePageSize * kHugePageSize;
    if (to <= reinterpret_cast<std::uintptr_t>(from)) return;
    ::madvise(const_cast<char*>(from), to - reinterpret_cast<std::uintptr_t>(from), MADV_DONTNEED);
    text_released_ = reinterpret_cast<const char*>(to);
}

void XmlDocument::releaseRootChildrenThrough(std::size_t part) {
    if (root_ == nullptr || part <= released_root_children_) return;
    // The root's link moves first, so the tree never points into what goes back.
    XmlElement* first_kept = root_->first_child_;
    for (std::size_t n = released_root_children_; n < part && first_kept != nullptr; ++n)
        first_kept = first_kept->next_sibling_;
    root_->first_child_ = first_kept;
    released_root_children_ = part;
    elements_.releaseThrough(part);
    attributes_.releaseThrough(part);
    values_.releaseThrough(part);
}

}  // namespace zol
