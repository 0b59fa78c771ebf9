// Reading a file while it is still being parsed: the root's children come complete and in
// order, what the reader gives back is never read again, and a broken file fails as before.
#include "xml/xml_context.h"
#include "xml/xml_parser.h"

#include "convert/reading.h"
#include "support/seam_observer.h"
#include "support/temp_dir.h"
#include "system/error.h"

#include <sys/stat.h>

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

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

    vxtest::withThreadsGivenAndRefused([&] {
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
    });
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
        vxtest::withThreadsGivenAndRefused([&] {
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
        });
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

// A file written while it is read (a pipe), kept a few dozen children ahead of the reader, so
// that the parts the reader gives back are gone before the parser reaches the children after
// them. An attribute value seen again only every 150 children must not be taken from a part
// that is gone: the parser once compared new values with such a stale copy.
TEST_F(BackgroundParse, AValueSeenAgainAfterItsPartWentBackIsStoredAnew) {
    constexpr long kChildren = 400;
    constexpr long kAhead = 40;  // children the writer stays ahead of what the reader gave back
    const fs::path pipe = dir_.path() / "report.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    std::mutex mutex;
    std::condition_variable changed;
    long released = -1;  // the last child the reader gave back
    std::thread writer([&] {
        std::ofstream out(pipe.string(), std::ios::binary);
        out << "<testsuites name='paced'>" << std::flush;
        for (long k = 0; k < kChildren; ++k) {
            {
                // Never waits for good: a reader that stops reading only makes the test weaker.
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return released >= k - kAhead; });
            }
            // A large value of each child's own fills a block every few dozen children.
            out << "<testsuite name='s" << k << "' id='" << std::string(2000, 'a' + k % 26) << k << "'>";
            if (k % 150 == 0) out << "<failure type='AssertionError' message='m'/>";
            out << "</testsuite>" << std::flush;
        }
        out << "</testsuites>";
    });

    std::vector<std::string> failureTypes;
    long count = 0;
    {
        zol::XmlContext context(pipe.string(), "", "");
        const zol::XmlElement& root = context.startLoading();
        zol::ElementScope scope(context, root);
        zol::forEachChild(context, [&](std::string_view) {
            const zol::XmlElement& child = context.current();
            EXPECT_EQ(child.findAttribute("name")->value(), "s" + std::to_string(count));
            if (const zol::XmlElement* failure = child.firstChild())
                failureTypes.emplace_back(failure->findAttribute("type")->value());
            {
                std::lock_guard lock(mutex);
                released = count - 1;  // given back once the next child is handed over
            }
            changed.notify_all();
            ++count;
        }, true);
        context.finishLoading();
    }
    writer.join();
    EXPECT_EQ(count, kChildren);
    EXPECT_EQ(failureTypes, std::vector<std::string>(3, "AssertionError"));
}

// A file that turns out to be broken leaves no tree behind, and no root pointing into one.
TEST_F(BackgroundParse, ABrokenFileLeavesNoRoot) {
    const auto file = dir_.write("broken.xml", manyChildren(2000) + "<after/>");
    zol::XmlContext context(file.string(), "", "");
    const zol::XmlElement& root = context.startLoading();
    {
        zol::ElementScope scope(context, root);
        EXPECT_THROW(zol::forEachChild(context, [](std::string_view) {}, true), zol::ErrorBase);
    }
    EXPECT_THROW(context.finishLoading(), zol::ErrorBase);
    EXPECT_EQ(context.root(), nullptr);
    EXPECT_FALSE(context.loading());
}

// What the reader gave back is no longer part of the tree: the root's children start after it.
TEST_F(BackgroundParse, TheRootKeepsOnlyTheChildrenNotGivenBack) {
    const auto file = dir_.write("many.xml", manyChildren(3000));
    zol::XmlContext context(file.string(), "", "");
    const zol::XmlElement& root = context.startLoading();
    {
        zol::ElementScope scope(context, root);
        long seen = 0;
        zol::forEachChild(context, [&](std::string_view) { ++seen; }, true);
        EXPECT_EQ(seen, 3000);
    }
    context.finishLoading();
    long kept = 0;
    for (const zol::XmlElement& child : root.children()) {
        EXPECT_EQ(child.name(), "testsuite");
        ++kept;
    }
    EXPECT_LT(kept, 3000);  // at most the last child stays: its memory goes with the tree
}

TEST_F(BackgroundParse, AFileThatCannotBeOpenedFailsAtOnce) {
    zol::XmlContext context((dir_.path() / "missing.xml").string(), "", "");
    EXPECT_THROW(context.startLoading(), zol::ErrorBase);
    EXPECT_FALSE(context.loading());
}

}  // namespace
