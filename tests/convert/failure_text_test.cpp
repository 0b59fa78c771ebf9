// How a failure's type, message and text become its description and content.
#include "convert/failure_text.h"

#include "support/test_names.h"

#include <gtest/gtest.h>

namespace {

// The rows below fill this by position, so the order of the members matters: the label, the inputs
// of summarizeFailure, then the two expected results. Swapping two strings here would still
// compile and quietly change what every row means.
struct FailureCase {
    const char* name;
    std::string type, message, text;
    bool isError;
    std::string description, content;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailureText : public testing::TestWithParam<FailureCase> {};

// For example, "repeated_type" passes a type that the message already starts with, and the
// description must hold it once. In "type_at_the_front_of_a_joined_summary" the type "Expected" is
// cut from "Expected 1" and put back with a colon, giving "Expected: 1".
TEST_P(FailureText, Summary) {
    const FailureCase& c = GetParam();
    const zol::FailureSummary summary = zol::summarizeFailure(c.type, c.message, c.text, c.isError);
    EXPECT_EQ(summary.description, c.description);
    EXPECT_EQ(summary.content, c.content);
}

// With no type given, a word before a colon serves as the type unless a blank precedes the colon;
// otherwise isError picks "Error" or "Assertion". From several lines one summary is chosen: a
// pytest E line, an "Expected" block, an exception line or the first plain line. An exception line
// with nothing after its colon takes the next line, but not a stack line starting with "at". The
// content is the text if that adds something, else a message of several lines; a single line
// already shown in the description is not repeated.
INSTANTIATE_TEST_SUITE_P(
    Rules, FailureText,
    testing::Values(
        FailureCase{"repeated_type", "AssertionError", "AssertionError: 1 != 2", "trace", false,
                    "AssertionError: 1 != 2", "trace"},
        FailureCase{"type_from_message", "", "ValueError: bad input", "", false, "ValueError: bad input", ""},
        FailureCase{"no_type_failure", "", "expected 1 to be 2", "", false, "Assertion: expected 1 to be 2", ""},
        FailureCase{"no_type_error", "", "expected 1 to be 2", "", true, "Error: expected 1 to be 2", ""},
        FailureCase{"colon_after_blank_is_no_type", "", "bad thing: here", "", false, "Assertion: bad thing: here", ""},
        FailureCase{"text_equal_to_message_dropped", "", "  boom", "  boom", false, "Assertion: boom", ""},
        FailureCase{"message_from_text", "", "", "single line", false, "Assertion: single line", ""},
        FailureCase{"test_failure_message_from_text", "", "test failure", "Assertion failed", false,
                    "Assertion: Assertion failed", ""},
        FailureCase{"typed_test_failure_kept", "Check", "test failure", "details", false, "Check: test failure",
                    "details"},
        FailureCase{"pytest_e_line", "", "def t():\n>   assert 1 == 2\nE       assert 1 == 2\nE  more", "", false,
                    "Assertion: assert 1 == 2", "def t():\n>   assert 1 == 2\nE       assert 1 == 2\nE  more"},
        FailureCase{"expected_block", "", "Expected 1\n  to equal 2\nto be sure\n\nafter", "full", false,
                    "Assertion: Expected 1\n  to equal 2\nto be sure", "full"},
        FailureCase{"exception_line_with_text", "", "noise\njava.lang.IllegalStateException: closed\n\tat x", "",
                    false, "java.lang.IllegalStateException: closed",
                    "noise\njava.lang.IllegalStateException: closed\n\tat x"},
        FailureCase{"exception_line_continued", "", "Error:\n  it broke\n  at y", "t", true, "Error: it broke", "t"},
        FailureCase{"exception_line_then_stack", "", "TypeError:\n  at f (a.js:1)", "t", true, "TypeError: ", "t"},
        FailureCase{"bare_error_keeps_earlier_summary", "", "first line\nError:\n\nrest", "t", false,
                    "Assertion: first line", "t"},
        FailureCase{"first_plain_line", "", "\n  first\nsecond\n", "t", false, "Assertion: first", "t"},
        FailureCase{"type_prefix_and_colons_removed", "Failure", "Failure:: : why", "", false, "Failure: why", ""},
        FailureCase{"summary_from_a_text_of_lines", "", "", "\n  \nValueError: bad\n  at f\n", false, "ValueError: bad",
                    "\n  \nValueError: bad\n  at f\n"},
        FailureCase{"test_failure_summary_from_the_text", "", "test failure", "log\nE   assert x\n", true,
                    "Error: assert x", "log\nE   assert x\n"},
        FailureCase{"carriage_returns_and_tabs_trimmed", "", "\r\n\tfirst line\t\r\nsecond\r\n", "", false,
                    "Assertion: first line", "\r\n\tfirst line\t\r\nsecond\r\n"},
        FailureCase{"expected_block_keeps_raw_lines", "", "Expected 1\r\n  to be 2\r\nto x\n x", "", false,
                    "Assertion: Expected 1\n  to be 2\r\nto x\n x", "Expected 1\r\n  to be 2\r\nto x\n x"},
        FailureCase{"type_before_a_joined_summary", "AssertionError", "Expected 1 \n  to be 2", "", false,
                    "AssertionError: Expected 1\n  to be 2", "Expected 1 \n  to be 2"},
        FailureCase{"type_at_the_front_of_a_joined_summary", "Expected", "Expected 1\r\n to be 2", "", false,
                    "Expected: 1\n to be 2", "Expected 1\r\n to be 2"},
        FailureCase{"expected_block_ends_at_the_text", "", "a\nExpected 1\n  to be 2", "", false,
                    "Assertion: Expected 1\n  to be 2", "a\nExpected 1\n  to be 2"},
        FailureCase{"exception_line_last", "", "a\nSomeException:", "", false, "SomeException: ", "a\nSomeException:"},
        FailureCase{"bare_error_last_keeps_earlier_summary", "", "a\nError:", "", false, "Assertion: a", "a\nError:"},
        FailureCase{"only_blank_lines", "", " \n \n", "t", false, "Assertion: ", "t"},
        FailureCase{"single_line_with_blanks_around", "", "", "  \t only line  ", false, "Assertion: only line", ""}),
    vxtest::PrintedName());

// A failure text of many short lines (far more than any read block) gives the same summary as a
// short one, and the text is kept whole.
TEST(FailureTextOfManyLines, SummaryAndContent) {
    // Every third line is blank, starting with the first: 66667 blank lines and 133333 stack
    // lines.
    std::string text;
    for (int i = 0; i < 200000; ++i) text += i % 3 ? "  at frame\n" : "\n";
    // The exception line sits between two such blocks and must win over "first", the plain line at
    // the very start. Its own line ends at the colon, so the indented 'k' below it is joined on.
    const std::string withError = "first\n" + text + "KeyError:\n  'k'\n" + text;
    const zol::FailureSummary fromText = zol::summarizeFailure("", "", withError, false);
    EXPECT_EQ(fromText.description, "KeyError: 'k'");
    EXPECT_EQ(fromText.content, withError);
    const std::string message = text + "last words";  // the content is a view into it
    const zol::FailureSummary fromMessage = zol::summarizeFailure("", message, "", true);
    // With no exception line anywhere, the first line that is not blank is the summary, even
    // though it looks like a stack line; "last words" at the end plays no part. The prefix is
    // "Error" because isError is true here.
    EXPECT_EQ(fromMessage.description, "Error: at frame");
    EXPECT_EQ(fromMessage.content, message);
}

}  // namespace
