// Problems of a push recorded on its Environment annotation.
#include "report/environment_annotation.h"

#include "credentials/run_secrets.h"
#include "files/process_identity.h"
#include "report/suite.h"

#include <boost/algorithm/string/case_conv.hpp>

namespace zol {

std::string environmentAnnotationName() { return "Environment-" + environmentId(); }

// The name depends only on environmentId(), so repeated calls with the same id gather their issues
// on one annotation.
reporter::Annotation& environmentAnnotation(reporter::Suite& suite) {
    return *suite.annotations.add(environmentAnnotationName(), true);
}

void reportIssue(const std::string& text, reporter::Suite& suite, const std::string& levelWord) {
    reporter::Annotation& annotation = environmentAnnotation(suite);
    // The label is upper-cased, so "warning" gives "WARNING"; the description holds only what
    // shownText returns, not the raw text.
    annotation.comments.add(boost::algorithm::to_upper_copy(levelWord))->description = shownText(text);
    // Assigned, not merged: the latest issue's word replaces the level set by earlier ones.
    annotation.level = reporter::levelFromText(levelWord);
}

}  // namespace zol
