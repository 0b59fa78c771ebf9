// A labelled line of text on an annotation: the name is the label, the description the text.
#pragma once

#include "report/report_object.h"

namespace zol::reporter {

class Comment : public ReportObject {
public:
    static constexpr const char* kClassName = "Comment";

    explicit Comment(std::string name) : ReportObject(std::move(name)) {}
    ~Comment() override = default;
};

}  // namespace zol::reporter
