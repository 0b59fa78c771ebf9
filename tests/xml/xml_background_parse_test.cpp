// Reading a file while it is still being parsed: the root's children come complete and in
// order, what the reader gives back is never read again, and a broken file fails as before.
#include "xml/xml_context.h"
#include "xml/xml_parser.h"

#include "support/temp_dir.h"
#include "system/error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every element below `element` with its attributes and own text, in document order.
void describe(const zol::XmlElement& element, std::string& out) {
    out += '<';
    out += element.name();
    for (const zol::XmlAttribute& attribute : element.attributes()) {
        out += ' ';
        out += attribute.name();
        out += '=';
        out += attribute.value();
    }
    out += '>';
    if (element.firstChild() == nullptr) out += element.text();
    for (const zol::XmlElement& child : element.children()) describe(child, out);
}

// Many root children repeating their attribute values (shared within a block of the tree),
// large enough to fill several blocks of every kind.
std::string manyChildren(int count) {
    std::string xml = "<testsuites name='all' big='" + std::string(70000, 'r') + "'>";
    for (int i = 0; i < count; ++i) {
        const std::string group = std::to_string(i / 50);
        xml += "<testsuite name='suite" + group + "' package='com.example.p" + group + "'>";
        xml += "<testcase name='case" + std::to_string(i) + "' classname='com.example.C" + group + "'>";
        xml += "<failure message='m" + std::to_string(i % 7) + "'>trace " + std::to_string(i) + "</failure>";
        xml += "</testcase></testsuite>";
    }
    return xml + "</testsuites>";
}

class BackgroundParse : public testing::Test {
protected:
    vxtest::TempDir dir_;
};

TEST_F(BackgroundParse, ChildrenComeCompleteInOrderAndMatchAWholeRead) {
    const auto file = dir_.write("many.xml", manyChildren(20000));
    const auto whole = zol::parseXmlFile(file.string());
    std::string expected;
    for (const zol::XmlElement& child : whole->root()->children()) describe(child, expected);

    zol::XmlContext context(file.string(), "", "");
    const zol::XmlElement& root = context.startLoading();
    EXPECT_EQ(root.name(), "testsuites");
    ASSERT_NE(root.findAttribute("big"), nullptr);
    EXPECT_EQ(root.findAttribute("big")->value().size(), 70000u);
    zol::ElementScope scope(context, root);
    std::string streamed;
    std::size_t count = 0;
    const zol::XmlElement* child = context.nextRootChild(nullptr);
    while (child != nullptr) {
        describe(*child, streamed);
        ++count;
        const zol::XmlElement* next = context.nextRootChild(child);
        // Gives back the child's elements, attributes and text: a later child that still
        // pointed into them would read freed memory or other values.
        context.releaseRead(*child);
        child = next;
    }
    context.finishLoading();
    EXPECT_EQ(count, 20000u);
    EXPECT_TRUE(streamed == expected);
    // The root's own element and attributes stay.
    EXPECT_EQ(root.findAttribute("name")->value(), "all");
    EXPECT_EQ(root.findAttribute("big")->value(), std::string(70000, 'r'));
}

// The same message as a whole read of the file gives, from whichever call meets it.
TEST_F(BackgroundParse, ABrokenFileFailsAsAWholeReadDoes) {
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"broken_after_children", "<a><b/><b/>\n<b></a>"},
        {"broken_inside_the_root_tag", "<a x='1' x='2'><b/></a>"},
        {"broken_before_the_root", "<?xml version='1.0'?><<a/>"},
        {"no_root", "<?xml version='1.0'?>"},
        {"empty", ""},
        {"too_deep", [] {
             std::string deep;
             for (int i = 0; i < 300; ++i) deep += "<d>";
             return deep;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir_.write(std::string(c.name) + ".xml", c.xml);
        std::string expected;
        try {
            zol::parseXmlFile(file.string());
        } catch (const zol::ErrorBase& failure) {
            expected = failure.what();
        }
        ASSERT_FALSE(expected.empty());
        zol::XmlContext context(file.string(), "", "");
        std::string error;
        try {
            const zol::XmlElement& root = context.startLoading();
            zol::ElementScope scope(context, root);
            for (const zol::XmlElement* child = context.nextRootChild(nullptr); child != nullptr;
                 child = context.nextRootChild(child)) {
            }
            context.finishLoading();
        } catch (const zol::ErrorBase& failure) {
            error = failure.what();
        }
        EXPECT_EQ(error, expected);
    }
}

TEST_F(BackgroundParse, LeavingEarlyStopsTheParse) {
    const auto file = dir_.write("many.xml", manyChildren(50000));
    for (int i = 0; i < 3; ++i) {
        zol::XmlContext context(file.string(), "", "");
        const zol::XmlElement& root = context.startLoading();
        zol::ElementScope scope(context, root);
        ASSERT_NE(context.nextRootChild(nullptr), nullptr);
    }  // the context stops the parse and waits for its thread
}

TEST_F(BackgroundParse, AFileThatCannotBeOpenedFailsAtOnce) {
    zol::XmlContext context((dir_.path() / "missing.xml").string(), "", "");
    EXPECT_THROW(context.startLoading(), zol::ErrorBase);
    EXPECT_FALSE(context.loading());
}

}  // namespace
