#include "report/environment_annotation.h"

#include "files/process_identity.h"
#include "report/suite.h"

#include <gtest/gtest.h>

namespace {

using namespace zol::reporter;

TEST(EnvironmentAnnotation, NamedByTheEnvironmentId) {
    EXPECT_EQ(zol::environmentAnnotationName(), "Environment-" + zol::environmentId());
}

TEST(ReportIssue, CommentsAccumulateAndTheLastLevelHolds) {
    Suite root("report");
    zol::reportIssue("first", root, "error");
    zol::reportIssue("second", root, "error");
    zol::reportIssue("careful", root, "warn");
    ASSERT_EQ(root.annotations.objectCount(), 1u);
    Annotation* environment = root.annotations.first(zol::environmentAnnotationName());
    ASSERT_TRUE(environment);
    const auto* errors = environment->comments.find("ERROR");
    ASSERT_TRUE(errors);
    ASSERT_EQ(errors->second.size(), 2u);
    EXPECT_EQ(errors->first, "ERROR");
    EXPECT_EQ(errors->second[0]->description, "first");
    EXPECT_EQ(errors->second[1]->description, "second");
    EXPECT_EQ(environment->comments.first("WARN")->description, "careful");
    EXPECT_EQ(environment->level, AnnotationLevel::warn);
}

}  // namespace
