// Reads FxCop's report (an `FxCopReport` root), whose findings sit inside the code elements they
// concern: targets, modules, namespaces, types, members and accessors.
#pragma once

#include "convert/analysis/placement.h"
#include "report/suite.h"
#include "xml/xml_context.h"

#include <string>

namespace zol {

// Reads the document whose root is the current element into a "Static Analysis" suite made on
// the temporary suite `suite`.
void readFxCopReport(XmlContext& context, reporter::Suite& suite);

// Reads the children of the current element into the static-analysis suite of `analysis`: the
// code elements below it recursively, and its messages. `path`, `file` and `line` are where a
// finding is when its issue names no place of its own.
void readFxCopNode(XmlContext& context, IssuePlacement& analysis, const std::string& path, const std::string& file,
                   const std::string& line);

}  // namespace zol
