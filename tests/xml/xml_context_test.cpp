/*
 * Checks how XML parsed by a context is read back: values of the current element, the tree's order
 * and contents, the element stack, path handling and character conversion. Most tests build a
 * Loaded, which parses a string and pushes one element, because the element functions act on the
 * top of the context's stack. The tree tests instead walk elements by reference from that top.
 * Elements belong to the context's tree, so the Loaded object has to stay alive while they are
 * read. The large inputs are sized so that texts cross storage and parser boundaries, where a byte
 * could be lost.
 */
#include "xml/xml_context.h"

#include "support/scoped_cwd.h"
#include "support/temp_dir.h"
#include "support/test_names.h"
#include "system/error.h"
#include "xml/xml_text.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Loads `xml`, pushes the element reached by the child-index path (empty: the root) and
// returns the context for the element functions.
struct Loaded {
    zol::XmlContext context{"doc.xml", "", ""};
    explicit Loaded(const std::string& xml, std::initializer_list<int> path = {}) {
        const zol::XmlElement* element = &context.loadText(xml);
        for (int index : path) {
            element = element->firstChild();
            for (int i = 0; i < index; ++i) element = element->nextSibling();
        }
        // Loading leaves the stack empty, so without this push current() would have no element to
        // return. The stack holds plain pointers into the tree owned by the context above.
        context.element_stack.push_back(element);
    }
};

// One row of the table below: a document, a reading function and the exact result. The reader is a
// plain function pointer, so the lambdas in the table must not capture anything.
struct ElementCase {
    const char* name;
    const char* xml;
    std::string (*read)(const zol::XmlContext&);
    std::string expected;
};

// googletest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it, a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }

class ElementFunctions : public testing::TestWithParam<ElementCase> {};

// Runs once per row. Each run parses its own document, so no case can see the stack or tree of
// another.
TEST_P(ElementFunctions, ReadTheRootElement) {
    const ElementCase& c = GetParam();
    Loaded doc(c.xml);
    EXPECT_EQ(c.read(doc.context), c.expected);
}

// The rows fix the trimming and escaping rules. Trailing blanks go even when no trimming is asked
// for, while leading ones go only on request: the CDATA case gives "data" with the first flag set
// and "\n   data" without it. Only ASCII blanks count, so a no-break space stays. Escaping touches
// just the less-than sign and the ampersand, each once: "1 <& 2" becomes "1 &lt;&amp; 2", not a
// doubly escaped "&amp;lt;".
INSTANTIATE_TEST_SUITE_P(
    Rules, ElementFunctions,
    testing::Values(
        ElementCase{"attribute_keeps_leading_blanks", "<r a='  x y  '/>",
                    [](const zol::XmlContext& c) { return c.attributeValue("a"); }, "  x y"},
        ElementCase{"missing_attribute_is_empty", "<r a='1'/>",
                    [](const zol::XmlContext& c) { return c.attributeValue("b"); }, ""},
        ElementCase{"empty_attribute_is_empty", "<r a=''/>",
                    [](const zol::XmlContext& c) { return c.attributeValue("a"); }, ""},
        ElementCase{"attribute_name_is_exact", "<r Name='x'/>",
                    [](const zol::XmlContext& c) { return c.attributeValue("name"); }, ""},
        ElementCase{"attribute_at_hand_as_by_name", "<r a='1' b='  x &lt; y &#9; '/>",
                    [](const zol::XmlContext& c) {
                        // Index 1 is b because attributes keep document order. Its parsed value is
                        // two blanks, "x < y", a blank, a tab and a blank.
                        const zol::XmlAttribute& b = c.current().attributes()[1];
                        // Joins three readings of the same attribute, so that the overload taking
                        // an attribute and the one taking a name are held to the same trimming and
                        // escaping. The tab from the character reference is trimmed like a typed
                        // blank.
                        return c.attributeValue(b) + "|" + c.attributeValue(b, true) + "|" + c.attributeValue("b", true);
                    },
                    "  x < y|  x &lt; y|  x &lt; y"},
        ElementCase{"escape_less_than_then_ampersand", "<r a='1 &lt;&amp; 2'/>",
                    [](const zol::XmlContext& c) { return c.attributeValue("a", true); }, "1 &lt;&amp; 2"},
        ElementCase{"no_escape_by_default", "<r a='&lt;&amp;&gt;&quot;'/>",
                    [](const zol::XmlContext& c) { return c.attributeValue("a"); }, "<&>\""},
        ElementCase{"escape_leaves_quotes_and_greater", "<r>&quot;&gt;&apos;&lt;</r>",
                    [](const zol::XmlContext& c) { return c.textContent(false, true); }, "\">'&lt;"},
        ElementCase{"cdata_trimmed_both", "<r>\n   <![CDATA[ data\n]]>\n  </r>",
                    [](const zol::XmlContext& c) { return c.textContent(true, false); }, "data"},
        ElementCase{"cdata_keeps_leading_indentation", "<r>\n   <![CDATA[data]]>\n  </r>",
                    [](const zol::XmlContext& c) { return c.textContent(false, false); }, "\n   data"},
        ElementCase{"text_of_all_descendants", "<r>a<b>b<c>c</c></b><![CDATA[d]]>e<!-- no --><?pi no?></r>",
                    [](const zol::XmlContext& c) { return c.textContent(); }, "abcde"},
        ElementCase{"text_of_empty_element", "<r/>",
                    [](const zol::XmlContext& c) { return c.textContent(true); }, ""},
        ElementCase{"trim_stops_at_non_ascii", "<r>\xC2\xA0x\xC2\xA0</r>",
                    [](const zol::XmlContext& c) { return c.textContent(true); }, "\xC2\xA0x\xC2\xA0"},
        ElementCase{"trim_all_classic_spaces", "<r>&#9;&#10;&#13; x &#9;&#10;&#13;</r>",
                    [](const zol::XmlContext& c) { return c.textContent(true); }, "x"},
        ElementCase{"internal_entity_expanded", "<!DOCTYPE r [<!ENTITY e 'ent<i>x</i>'><!ENTITY f 'eff'>]><r a='&f;-'>&e;!</r>",
                    [](const zol::XmlContext& c) { return c.textContent() + "|" + c.attributeValue("a"); },
                    "entx!|eff-"},
        ElementCase{"tag_name_with_prefix", "<p:r xmlns:p='urn:x'/>",
                    [](const zol::XmlContext& c) { return c.currentTagName(); }, "p:r"},
        ElementCase{"xmlns_is_an_attribute", "<errorList xmlns='urn:klocwork'/>",
                    [](const zol::XmlContext& c) { return c.attributeValue("xmlns"); }, "urn:klocwork"},
        ElementCase{"outside_bmp_survives", "<r a='&#x1F600;'>\xF0\x9F\x98\x80&#x10000;</r>",
                    [](const zol::XmlContext& c) { return c.attributeValue("a") + c.textContent(); },
                    "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x90\x80\x80"},
        ElementCase{"cjk_text", "<r>\xE6\xB5\x8B\xE8\xAF\x95</r>",
                    [](const zol::XmlContext& c) { return c.textContent(); }, "\xE6\xB5\x8B\xE8\xAF\x95"},
        ElementCase{"latin1_document_becomes_utf8", "<?xml version='1.0' encoding='ISO-8859-1'?><r a='\xE9'>caf\xE9</r>",
                    [](const zol::XmlContext& c) { return c.attributeValue("a") + c.textContent(); },
                    "\xC3\xA9" "caf\xC3\xA9"},
        ElementCase{"cdata_split_at_end_marker", "<r><![CDATA[a]]]]><![CDATA[>b]]></r>",
                    [](const zol::XmlContext& c) { return c.textContent(); }, "a]]>b"}),
    vxtest::PrintedName());

// The search compares whole names without regard to case and looks one level down. "Deeper" is a
// grandchild and "Test" a mere prefix of "testing", so neither matches, and an empty name matches
// nothing.
TEST(ElementFunctions, HasChildElementIgnoresCaseAndGrandchildren) {
    Loaded doc("<Site><Other/><testing/><deep><Deeper/></deep></Site>");
    EXPECT_TRUE(doc.context.hasChildElement("Testing"));
    EXPECT_TRUE(doc.context.hasChildElement("TESTING"));
    EXPECT_FALSE(doc.context.hasChildElement("Deeper"));
    EXPECT_FALSE(doc.context.hasChildElement("Test"));
    EXPECT_FALSE(doc.context.hasChildElement(""));
}

TEST(ElementFunctions, HasAttributeTellsEmptyFromMissing) {
    Loaded doc("<Result suite_name='' other='1'/>");
    EXPECT_TRUE(doc.context.hasAttribute("suite_name"));
    EXPECT_FALSE(doc.context.hasAttribute("report_version"));
    // Both values are empty strings, one from an empty attribute and one from a missing attribute.
    // A reader that must tell the two apart has to ask hasAttribute first.
    EXPECT_EQ(doc.context.attributeValue("suite_name"), doc.context.attributeValue("report_version"));
}

TEST(ElementFunctions, ActOnTheTopOfTheStack) {
    Loaded doc("<r a='root'><c a='child'>text</c></r>");
    {
        // The scope pushes the child for the length of this block. Both elements carry an
        // attribute a, so the value read shows which of them is on top.
        zol::ElementScope scope(doc.context, *doc.context.current().firstChild());
        EXPECT_EQ(doc.context.currentTagName(), "c");
        EXPECT_EQ(doc.context.attributeValue("a"), "child");
    }
    EXPECT_EQ(doc.context.currentTagName(), "r");
    EXPECT_EQ(doc.context.attributeValue("a"), "root");
}

TEST(ElementTree, KeepsDocumentOrderOfChildrenAndAttributes) {
    Loaded doc("<r z='1' a='2' m='3'>x<b/>y<a/><![CDATA[first]]><c/><![CDATA[second]]></r>");
    const zol::XmlElement& root = doc.context.current();
    std::string names;
    // Iterating children yields elements alone: the texts x and y and the two CDATA sections lie
    // between them but add no entries.
    for (const zol::XmlElement& child : root.children()) names += std::string(child.name()) + ",";
    EXPECT_EQ(names, "b,a,c,");
    std::string attributes;
    for (const zol::XmlAttribute& a : root.attributes())
        attributes += std::string(a.name()) + "=" + std::string(a.value()) + ",";
    // Neither sorted by name nor by value, so a container that reorders attributes would fail
    // here.
    EXPECT_EQ(attributes, "z=1,a=2,m=3,");
    ASSERT_TRUE(root.firstCData().has_value());
    EXPECT_EQ(*root.firstCData(), "first");
    // Text and CDATA are joined in document order: x, y, first, second.
    EXPECT_EQ(root.text(), "xyfirstsecond");
}

// A CDATA section inside a child element does not count for its parent. An empty section still
// counts as present, so the optional holds an empty string instead of being unset.
TEST(ElementTree, FirstCDataIsADirectChildOnly) {
    Loaded doc("<annotation><comment><![CDATA[deep]]></comment>text</annotation>");
    EXPECT_FALSE(doc.context.current().firstCData().has_value());
    Loaded empty("<annotation>\n<![CDATA[]]>\n</annotation>");
    ASSERT_TRUE(empty.context.current().firstCData().has_value());
    EXPECT_EQ(*empty.context.current().firstCData(), "");
}

TEST(ElementTree, LargeDocumentsKeepEveryElementAndText) {
    // Enough elements, attributes and text to fill several storage blocks, a text longer than
    // one encoding slice, and repeated attribute values next to changing ones.
    std::string xml = "<r>";
    // The class value repeats while n changes with each element, so a stored value reused for the
    // wrong attribute would show up at once. The two-byte character makes byte and character
    // counts differ.
    for (int i = 0; i < 60000; ++i)
        xml += "<c class='same.Class' n='" + std::to_string(i) + "'>\xC3\xA9" + std::to_string(i) + "</c>";
    const std::string long_text(200000, 'x');
    // The four-byte character comes right after 200000 single-byte ones, so the end of the long
    // text is also checked for a split character.
    xml += "<long><![CDATA[" + long_text + "\xF0\x9F\x98\x80]]></long></r>";
    Loaded doc(xml);
    int count = 0;
    const zol::XmlElement* last = nullptr;
    for (const zol::XmlElement& child : doc.context.current().children()) {
        // Set before the name check, so that after the break it points at the closing long
        // element, which the checks below need.
        last = &child;
        if (child.name() != "c") break;
        ASSERT_EQ(child.findAttribute("class")->value(), "same.Class");
        ASSERT_EQ(child.findAttribute("n")->value(), std::to_string(count));
        ASSERT_EQ(child.text(), "\xC3\xA9" + std::to_string(count));
        ++count;
    }
    EXPECT_EQ(count, 60000);
    ASSERT_TRUE(last->firstCData().has_value());
    EXPECT_EQ(*last->firstCData(), long_text + "\xF0\x9F\x98\x80");
    // Sums the text of the whole document in bytes. Each of the 60000 elements has a two-byte
    // character; the numbers 0 to 59999 take 10 + 180 + 2700 + 36000 + 250000 = 288890 digits; the
    // long text adds 200000 + 4.
    EXPECT_EQ(doc.context.current().text().size(), 60000 * 2 + 288890 + 200004);
}

TEST(ElementTree, ReleasingReadTextKeepsEverythingAfterIt) {
    // Texts of odd sizes around the release step, so released ends fall inside neighbours.
    std::string xml = "<r>";
    std::vector<std::string> texts;
    for (int i = 0; i < 8; ++i) {
        // The lengths cycle through 700000, 1311111 and 1922222 bytes, and each text repeats its
        // own letter, so bytes taken from a neighbour cannot go unnoticed.
        texts.emplace_back(700000 + 611111 * static_cast<std::size_t>(i % 3), static_cast<char>('a' + i));
        xml += "<s n='" + std::to_string(i) + "'>" + texts.back() + "<t>" + std::to_string(i) + "</t></s>\n";
    }
    xml += "</r>";
    Loaded doc(xml);
    int index = 0;
    for (const zol::XmlElement& child : doc.context.current().children()) {
        // The expected text ends with the index because text() also takes in the nested t element.
        ASSERT_EQ(child.text(), texts[index] + std::to_string(index)) << "element " << index;
        ASSERT_EQ(child.firstChild()->text(), std::to_string(index));
        // Called only once this element's text has been read, since the text up to and including
        // it may be gone afterwards. Attributes must outlive the release, as the next line checks,
        // and the following rounds prove that later texts do too.
        doc.context.releaseTextThrough(child);
        EXPECT_EQ(child.findAttribute("n")->value(), std::to_string(index));
        ++index;
    }
    EXPECT_EQ(index, 8);
}

TEST(ElementTree, CharactersOutsideTheBmpSurviveLongTexts) {
    // Long enough that the parser hands the text over in several pieces.
    std::string emojis;
    for (int i = 0; i < 40000; ++i) emojis += "\xF0\x9F\x98\x80";
    // Each emoji is two UTF-16 units. The extra "a" moves all pairs by one unit, so a piece
    // boundary that falls between pairs in one run splits a pair in the other.
    for (const std::string lead : {"", "a"}) {
        Loaded doc("<r>" + lead + emojis + "</r>");
        // Compares inside EXPECT_TRUE so that a failure prints the lead and not two strings of
        // 160000 bytes.
        EXPECT_TRUE(doc.context.current().text() == lead + emojis) << "lead '" << lead << "'";
    }
}

// The stack grows from 1 to 4 entries before the throw: outer, inner and the stray push. If each
// scope merely popped one entry, 2 would remain; ending at 1 requires a scope to go back to the
// size it started from.
TEST(ElementScope, RestoresTheStackWhenAReaderThrows) {
    Loaded doc("<r><a><b/></a></r>");
    const zol::XmlElement* a = doc.context.current().firstChild();
    EXPECT_THROW(
        {
            zol::ElementScope outer(doc.context, *a);
            zol::ElementScope inner(doc.context, *a->firstChild());
            doc.context.element_stack.push_back(a);  // a careless push inside the reader
            throw std::runtime_error("reader failed");
        },
        std::runtime_error);
    ASSERT_EQ(doc.context.element_stack.size(), 1u);
    EXPECT_EQ(doc.context.currentTagName(), "r");
}

TEST(XmlContext, MakesARelativePathAbsoluteAtConstruction) {
    const vxtest::TempDir dir;
    std::optional<vxtest::ScopedWorkingFolder> cwd(dir.path());
    zol::XmlContext context("sub/report.xml", "meta", "/base");
    // Ends the scoped folder before the path is compared, so the test passes only if the
    // constructor itself fixed the absolute path. The file need not exist for that.
    cwd.reset();
    EXPECT_EQ(context.path, (dir.path() / "sub/report.xml").string());
    EXPECT_EQ(context.metadata, "meta");
    EXPECT_EQ(context.base_path, "/base");
    EXPECT_TRUE(context.source_root.empty());
    EXPECT_TRUE(context.element_stack.empty());
    zol::XmlContext absolute("/x/./y.xml", "", "");
    // A path that is already absolute is kept as written, including its "." part.
    EXPECT_EQ(absolute.path, "/x/./y.xml");
}

TEST(XmlContext, LoadsTheFileAtItsPath) {
    const vxtest::TempDir dir;
    // The name holds a non-ASCII character, so opening the file must pass UTF-8 path bytes through
    // unchanged.
    const auto file = dir.write("r\xC3\xA9port.xml", "<?xml version='1.0'?>\n<testsuite name='s'><testcase/></testsuite>\n");
    zol::XmlContext context(file.string(), "", "");
    const zol::XmlElement& root = context.load();
    EXPECT_EQ(root.name(), "testsuite");
    // load() returns the very element that root() points at afterwards, not a copy.
    EXPECT_EQ(context.root(), &root);
    ASSERT_NE(root.firstChild(), nullptr);
    EXPECT_EQ(root.firstChild()->name(), "testcase");
}

// The result is a zero-terminated UTF-16 buffer in which a forbidden character becomes one blank
// instead of being dropped. Tab, line feed and carriage return are allowed and stay.
TEST(XmlText, ToXmlCharsBlanksWhatXmlForbids) {
    const struct {
        const char* input;
        std::u16string expected;
    } cases[] = {
        {"a\x01z", u"a z"},
        {"a\tb\nc\rd", u"a\tb\nc\rd"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},      // outside the BMP: the pair stays
        {"\xEF\xBF\xBE\xEF\xBF\xBF", u"  "},      // U+FFFE and U+FFFF
        {"caf\xE9", u"caf\u00E9"},                 // Latin-1 byte taken as such
        {"", u""},
    };
    for (const auto& c : cases) {
        const std::vector<XMLCh> chars = zol::toXmlChars(c.input);
        ASSERT_EQ(chars.back(), 0) << c.input;
        // Leaves out the terminator, which the vector counts in its size.
        EXPECT_EQ(std::u16string(chars.data(), chars.size() - 1), c.expected) << c.input;
    }
    // A null pointer is accepted and gives just the terminator, the same as an empty string.
    EXPECT_EQ(zol::toXmlChars(nullptr).size(), 1u);
}

TEST(XmlText, TranscodeToCharsGivesUtf8AndBlanksLoneSurrogates) {
    // 0xD800 is followed by z instead of a low surrogate, and 0xDC00 has no high one before it.
    // Both are unpaired and become blanks, while the emoji's proper pair turns into four UTF-8
    // bytes.
    const std::u16string text = u"a\u00E9\U0001F600\xD800z\xDC00";
    const std::vector<char> chars = zol::transcodeToChars(text.c_str());
    ASSERT_EQ(chars.back(), '\0');
    EXPECT_EQ(std::string(chars.data()), "a\xC3\xA9\xF0\x9F\x98\x80 z ");
}

}  // namespace
