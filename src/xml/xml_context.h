// The state of one XML conversion and the element functions every reader uses.
//
// A context is made for each XML report file read (and one for the reporter file written).
// Reading loads the whole file into a compact element tree (xml/xml_tree.h); readers push the
// element they are reading on `element_stack` with an `ElementScope` and ask the element
// functions about the element on top.
#pragma once

#include "xml/xml_tree.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

class XmlBackgroundParse;

class XmlContext {
public:
    // `path` is made absolute against the working folder now (not normalised), so a later
    // change of folder does not change it.
    XmlContext(const std::string& path, std::string metadata, std::string base_path);
    ~XmlContext();
    XmlContext(const XmlContext&) = delete;
    XmlContext& operator=(const XmlContext&) = delete;

    std::string path;         // the file read or written, absolute
    std::string metadata;     // the result entry's metadata text; empty for the writer
    std::string base_path;    // base folder for source files (`ci.dir`); empty for the writer
    std::string source_root;  // set for test-result readers, absolute and normal, or empty
    std::vector<const XmlElement*> element_stack;  // the last one is the current element

    // Reads the file at `path` into the tree, releasing an earlier one, and returns its root.
    // Throws `zol::ErrorBase` with the parser's message and line on any fault; the context
    // then holds no tree.
    const XmlElement& load();
    // The same for a document given as text.
    const XmlElement& loadText(std::string_view xml);
    // Starts reading the file at `path` into the tree on a thread of its own and returns the
    // root once its start tag is read. Until finishLoading(), only the root's name and
    // attributes may be read, and its children only through `forEachChild` with `releaseRead`,
    // which hands each over once it is complete. Fails like load() where the file cannot be
    // opened or holds no root.
    const XmlElement& startLoading();
    // Waits for the rest of the file; the tree is then whole, as after load(). Throws the
    // parser's error for a file that turned out to be broken.
    void finishLoading();
    // True between startLoading() and finishLoading().
    bool loading() const { return background_ != nullptr; }
    // While loading: the root's child after `previous` (the first for null) once it is
    // complete, or null after the last one. Children are asked for in order.
    const XmlElement* nextRootChild(const XmlElement* previous);
    // The root of the loaded tree, or null.
    const XmlElement* root() const;
    // Lets the tree give back the memory of the text a reader is done with (see
    // XmlDocument::releaseTextThrough).
    void releaseTextThrough(const XmlElement& element);
    // For a reader that walks the current element's children once, front to back: gives back
    // the child's text and, for a child of the root, also the elements and attributes of it
    // and of every child before it (see XmlDocument::releaseRootChildrenThrough). While
    // loading, a child whose next sibling is not complete yet goes back with a later call.
    // The reader keeps no pointer to a child it gave back.
    void releaseRead(const XmlElement& child);

    // The element functions act on the current element; the stack must not be empty.
    const XmlElement& current() const { return *element_stack.back(); }
    // The tag name as written (prefix included).
    std::string currentTagName() const;
    // The attribute's value, trailing white space removed; a missing attribute gives the empty
    // text. With `escape`, "&" becomes "&amp;" and "<" becomes "&lt;".
    std::string attributeValue(std::string_view name, bool escape = false) const;
    // The same for an attribute already at hand, such as one of `current().attributes()`, so
    // a reader going over every attribute never looks each up by its name.
    std::string attributeValue(const XmlAttribute& attribute, bool escape = false) const;
    // True when the attribute is present, also with an empty value.
    bool hasAttribute(std::string_view name) const;
    // The text of all descendant text and CDATA sections, trailing white space removed, and
    // leading white space too with `trimBoth`; escaped as in attributeValue.
    std::string textContent(bool trimBoth = false, bool escape = false) const;
    // The same text, trailing white space removed and not escaped, in place in the tree: valid
    // while the document lives, and never copied, however large.
    std::string_view textInPlace() const;
    // True when a direct child element has this name, compared without regard to ASCII case.
    bool hasChildElement(std::string_view name) const;

private:
    XmlDocument* document();
    void reset();

    std::unique_ptr<XmlDocument> document_;
    std::unique_ptr<XmlBackgroundParse> background_;
    const XmlElement* root_ = nullptr;
};

// Pushes an element on the context's stack for the life of the scope. Leaving the scope,
// normally or by an exception, cuts the stack back to the depth it had before the push, so a
// reader can never leave the stack changed.
class ElementScope {
public:
    ElementScope(XmlContext& context, const XmlElement& element);
    ~ElementScope();
    ElementScope(const ElementScope&) = delete;
    ElementScope& operator=(const ElementScope&) = delete;

private:
    XmlContext& context_;
    std::size_t depth_;
};

}  // namespace zol
