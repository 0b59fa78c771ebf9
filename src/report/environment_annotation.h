// The Environment annotation of a push: where every problem that does not stop a push is kept.
#pragma once

#include <string>

namespace zol {
namespace reporter {
class Annotation;
class Suite;
}  // namespace reporter

// "Environment-<environment id>".
std::string environmentAnnotationName();

// The suite's Environment annotation, made when it has none.
reporter::Annotation& environmentAnnotation(reporter::Suite& suite);

// Adds a comment named by the level word in upper case with the text as it may be shown
// (shownText), and sets the annotation's level from the word.
void reportIssue(const std::string& text, reporter::Suite& suite, const std::string& levelWord);

}  // namespace zol
