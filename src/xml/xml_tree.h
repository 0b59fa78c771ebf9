// The element tree an XML report is read into: compact, UTF-8, immutable once loaded.
//
// Elements, attributes and texts live in a few large blocks owned by the document, so a report
// of several hundred thousand elements costs a handful of allocations. Readers navigate the
// tree through `XmlElement` pointers that stay valid as long as the document lives.
#pragma once

#include "xml/xml_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

class XmlTreeBuilder;

// One attribute: its qualified name as written and its value, both UTF-8 and zero-terminated.
struct XmlAttribute {
    const std::string* name_text;
    const char* value_text;

    std::string_view name() const { return *name_text; }
    std::string_view value() const { return value_text; }
};

class XmlElement;

// The child elements of one element in document order, for range-for loops.
class XmlChildren {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XmlElement;
        using difference_type = std::ptrdiff_t;
        using pointer = const XmlElement*;
        using reference = const XmlElement&;

        iterator() = default;
        explicit iterator(const XmlElement* element) : element_(element) {}
        reference operator*() const { return *element_; }
        pointer operator->() const { return element_; }
        iterator& operator++();
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator&) const = default;

    private:
        const XmlElement* element_ = nullptr;
    };

    explicit XmlChildren(const XmlElement* first) : first_(first) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(); }
    bool empty() const { return first_ == nullptr; }

private:
    const XmlElement* first_;
};

class XmlElement {
public:
    // The tag name as written in the document (qualified name, prefix included).
    std::string_view name() const { return *name_; }
    std::span<const XmlAttribute> attributes() const { return {attributes_, attribute_count_}; }
    // The attribute of exactly this name, or null.
    const XmlAttribute* findAttribute(std::string_view name) const;

    const XmlElement* firstChild() const { return first_child_; }
    const XmlElement* nextSibling() const { return next_sibling_; }
    XmlChildren children() const { return XmlChildren(first_child_); }

    // The text of every descendant text and CDATA section in document order, without markup.
    std::string_view text() const { return {text_, text_length_}; }
    // The first CDATA section among the element's direct children, if it has one.
    std::optional<std::string_view> firstCData() const {
        if (!has_cdata_) return std::nullopt;
        return text().substr(cdata_offset_, cdata_length_);
    }

private:
    friend class XmlTreeBuilder;
    friend class XmlDocument;

    // All members zero is an element without name, attributes, children, text or CDATA: the
    // tree's storage hands elements out zero-filled.
    const std::string* name_;
    const XmlAttribute* attributes_;
    XmlElement* first_child_;
    XmlElement* next_sibling_;
    const char* text_;  // the subtree's run in the document's text
    std::size_t text_length_;
    std::uint32_t attribute_count_;
    std::uint32_t cdata_offset_;  // relative to the element's own text
    std::uint32_t cdata_length_;
    bool has_cdata_;
};

inline XmlChildren::iterator& XmlChildren::iterator::operator++() {
    element_ = element_->nextSibling();
    return *this;
}

// A parsed document: owns every element, attribute and text of the tree.
class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The document element; null only while loading.
    const XmlElement* root() const { return root_; }
    // Gives the memory of the document's text back to the system up to the end of the
    // element's text, for a reader that walks a large document once, front to back: no text
    // before that point may be read afterwards (it reads as zero bytes). Names and attributes
    // stay. Memory goes back in huge-page steps, so frequent calls cost nothing.
    void releaseTextThrough(const XmlElement& element);
    // Gives back the elements, attributes and attribute values of the root's children up to the
    // `part`-th (the first is 1) and everything inside them, for a reader that walks the root's
    // children once, in order, and never returns to one it has left. The root's own element
    // and attributes stay, and the root's first child is from then on the first one kept. May
    // be called while the tree is still being built on another thread, once the child after
    // the `part`-th is complete.
    void releaseRootChildrenThrough(std::size_t part);
    // How many of the root's children are given back; the root's first child is the next one.
    std::size_t releasedRootChildren() const { return released_root_children_; }

private:
    friend class XmlTreeBuilder;

    XmlElement* root_ = nullptr;
    BlockArena<XmlElement> elements_;
    BlockArena<XmlAttribute> attributes_;
    BlockArena<char> values_;
    std::vector<std::unique_ptr<std::string>> names_;  // interned tag and attribute names
    // Every text of the document back to back in document order, so the text of any subtree
    // is one contiguous run. Reserved once for the most the input can expand to, so it never
    // moves while the tree points into it.
    MappedRegion text_;
    std::size_t text_size_ = 0;
    const char* text_released_ = nullptr;  // the text before this was given back
    std::size_t released_root_children_ = 0;
};

}  // namespace zol
