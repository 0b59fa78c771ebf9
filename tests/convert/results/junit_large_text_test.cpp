// A failure text or an output of megabytes is held once while its case is read: the reading
// keeps the description it makes and little more, whatever the text's shape.
#include "junit_reading.h"

#include "support/heap_peak.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zol::reporter::Annotation;

// Far more than the XML reader's buffer, so the text reaches the tree in many pieces.
constexpr std::size_t kTextSize = 8 << 20;

struct LargeTextCase {
    const char* name;
    const char* open;   // the element around the text, as written
    const char* close;
    const char* lineEnd;
    const char* lead;        // lines before the "Expected" block that fills the text
    const char* annotation;  // the annotation that gets the text as its content
    const char* description;  // the annotation's, before the block when that is the summary
    bool blockIsSummary;
};

void PrintTo(const LargeTextCase& c, std::ostream* out) { *out << c.name; }

// The text: the lead and a jest/chai block of short lines that compresses well, as test output
// does; no white space at its end, which reading would trim.
std::string textOf(const LargeTextCase& c) {
    std::string text = std::string(c.lead) + "Expected values to be equal" + c.lineEnd;
    for (int i = 0; text.size() < kTextSize; ++i) {
        const std::string digit = std::to_string(i % 10);
        text += "  value " + digit + c.lineEnd + "to equal " + digit + c.lineEnd;
    }
    text.resize(text.find_last_not_of(" \r\n") + 1);
    return text;
}

// The text as an XML document writes it: a carriage return that is to reach the reader is a
// character reference, since the parser reads a line end as a line feed.
std::string written(const std::string& text) {
    std::string xml;
    for (const char c : text) {
        if (c == '\r') xml += "&#13;";
        else xml += c;
    }
    return xml;
}

class JUnitLargeText : public testing::TestWithParam<LargeTextCase> {};

TEST_P(JUnitLargeText, IsHeldOnce) {
    if (!vxtest::HeapPeak::available()) GTEST_SKIP() << "heap counting needs a sanitizer build";
    const LargeTextCase& c = GetParam();
    const std::string text = textOf(c);
    std::string description = c.description;
    if (c.blockIsSummary) {
        // The summary's first line is trimmed; the lines after it stay as written.
        std::string summary = text;
        const auto firstFeed = summary.find('\n');
        const auto lineEnd = summary.find_last_not_of(" \r", firstFeed - 1) + 1;
        description += summary.erase(lineEnd, firstFeed - lineEnd);
    }
    zol::XmlContext context("/reports/junit.xml", "", "");
    context.loadText("<testsuite name=\"s\"><testcase name=\"t\">" + std::string(c.open) + written(text) + c.close +
                     "</testcase></testsuite>");

    vxtest::JUnitResult read;
    std::size_t peak = 0;
    {
        const vxtest::HeapPeak heap;
        read = vxtest::readJUnitLoaded(context);
        peak = heap.bytes();
    }
    const Annotation* annotation = vxtest::suiteAt(*read.suite, {"s"})->cases.first("t")->annotations.first(c.annotation);
    ASSERT_NE(annotation, nullptr);
    EXPECT_TRUE(annotation->description == description) << "the description differs";
    EXPECT_TRUE(vxtest::gunzip(annotation->gzipContent()) == text) << "the content differs";
    // The description, the compressed text and the compressor's own buffers; no copy of the text.
    EXPECT_LE(peak, description.size() + kTextSize / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, JUnitLargeText,
    testing::Values(
        LargeTextCase{"failure_text_that_is_its_summary", "<failure>", "</failure>", "\n", "", "01. failure",
                      "Assertion: ", true},
        LargeTextCase{"in_cdata", "<failure><![CDATA[", "]]></failure>", "\n", "", "01. failure", "Assertion: ", true},
        LargeTextCase{"summary_joined_after_trailing_blanks", "<failure>", "</failure>", " \n", "", "01. failure",
                      "Assertion: ", true},
        LargeTextCase{"summary_joined_from_crlf_lines", "<failure>", "</failure>", "\r\n", "", "01. failure",
                      "Assertion: ", true},
        LargeTextCase{"short_summary_of_a_long_text", "<error>", "</error>", "\n", "log\nExpected 1\n  to be 2\nafter\n",
                      "01. error", "Error: Expected 1\n  to be 2", false},
        LargeTextCase{"case_output", "<system-out>", "</system-out>", "\n", "", "system-out", "", false}),
    vxtest::PrintedName());

}  // namespace
