// The [[ATTACHMENT|path|title]] markups of an output text: which are taken, with what path and
// title, and which stay text.
#include "report/attachment_markup.h"

#include "support/test_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Found = std::vector<std::string>;  // "path" or "path|title" for each markup, in order

struct MarkupCase {
    const char* name;
    std::string text;
    Found found;
};

void PrintTo(const MarkupCase& c, std::ostream* out) { *out << c.name; }

Found markupsOf(std::string_view text) {
    Found found;
    zol::reporter::AttachmentMarkups markups(text);
    for (zol::reporter::AttachmentMarkup markup; markups.next(markup);) {
        EXPECT_FALSE(markup.path.empty());
        found.push_back(std::string(markup.path) + (markup.title.empty() ? "" : "|" + std::string(markup.title)));
    }
    return found;
}

class AttachmentMarkup : public testing::TestWithParam<MarkupCase> {};

TEST_P(AttachmentMarkup, FindsWhatCloses) { EXPECT_EQ(markupsOf(GetParam().text), GetParam().found); }

const std::string kOpen = "[[ATTACHMENT|";

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AttachmentMarkup,
    testing::Values(
        MarkupCase{"none", "plain output", {}},
        MarkupCase{"path_and_title", "see [[ATTACHMENT|out/a.png|Screenshot]] here", {"out/a.png|Screenshot"}},
        MarkupCase{"path_alone", "[[ATTACHMENT|b.log]]", {"b.log"}},
        MarkupCase{"empty_title", "[[ATTACHMENT|b.log|]]", {"b.log"}},
        MarkupCase{"title_with_bars_and_brackets", "[[ATTACHMENT|a|t|u [x]]", {"a|t|u [x"}},
        MarkupCase{"two_in_a_row", "[[ATTACHMENT|a]][[ATTACHMENT|b|c]]", {"a", "b|c"}},
        MarkupCase{"empty_path_stays_text", "[[ATTACHMENT||t]] [[ATTACHMENT|]]", {}},
        MarkupCase{"unclosed_stays_text", "[[ATTACHMENT|a", {}},
        MarkupCase{"unclosed_title_stays_text", "[[ATTACHMENT|a|title", {}},
        MarkupCase{"one_bracket_stays_text", "[[ATTACHMENT|a] and [[ATTACHMENT|b|c]", {}},
        MarkupCase{"bracket_then_text_stays_text", "[[ATTACHMENT|a]x]] [[ATTACHMENT|b]]", {"b"}},
        MarkupCase{"line_breaks_are_part_of_path_and_title", "[[ATTACHMENT|a\nb|c\nd]]", {"a\nb|c\nd"}},
        MarkupCase{"closed_one_after_an_open_path", "[[ATTACHMENT|x [[ATTACHMENT|b.png]]", {"x [[ATTACHMENT|b.png"}},
        MarkupCase{"closed_one_after_an_open_title", "[[ATTACHMENT|a|b [[ATTACHMENT|c]]", {"a|b [[ATTACHMENT|c"}},
        MarkupCase{"markup_inside_a_markup", "[[ATTACHMENT|[[ATTACHMENT|a]]", {"[[ATTACHMENT|a"}},
        MarkupCase{"lowercase_is_text", "[[attachment|a]]", {}},
        MarkupCase{"many_unclosed", repeated(kOpen, 10000), {}},
        MarkupCase{"many_unclosed_with_titles", repeated(kOpen + "a|", 10000), {}},
        MarkupCase{"many_with_one_bracket", repeated(kOpen + "a]", 10000), {}},
        MarkupCase{"many_unclosed_then_one_bracket", repeated(kOpen + "a|", 10000) + "]", {}},
        MarkupCase{"many_closed", repeated(kOpen + "a]]", 10000), Found(10000, "a")}),
    vxtest::PrintedName());

}  // namespace
