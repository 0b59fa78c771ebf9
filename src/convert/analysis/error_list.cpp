// The error list: one finding per `problem`, its level from the citing status.
#include "convert/analysis/error_list.h"

#include "convert/analysis/placement.h"

#include <boost/algorithm/string/predicate.hpp>

#include <locale>
#include <optional>
#include <string>

namespace zol {
namespace {

struct Problem {
    std::string citing_status, state, severity, file, line, column, method, code, message;
};

// The child elements that fill a field; a later one of the same kind wins.
struct ProblemField {
    std::string_view tag;
    std::string Problem::*field;
    bool escaped;
};

const ProblemField kProblemFields[] = {
    {"citingStatus", &Problem::citing_status, false},
    {"state", &Problem::state, false},
    {"severity", &Problem::severity, false},
    {"file", &Problem::file, false},
    {"FileName", &Problem::file, false},
    {"line", &Problem::line, false},
    {"column", &Problem::column, false},
    {"method", &Problem::method, false},
    {"code", &Problem::code, false},
    {"message", &Problem::message, true},
};

Problem readProblem(XmlContext& context) {
    Problem problem;
    for (const XmlElement& child : context.current().children()) {
        for (const ProblemField& field : kProblemFields) {
            if (child.name() != field.tag) continue;
            const ElementScope scope(context, child);
            problem.*field.field = context.textContent(true, field.escaped);
            break;
        }
    }
    return problem;
}

// Analyze and every Fix status are errors, Defer a warning; other problems are not reported.
std::optional<reporter::AnnotationLevel> citingLevel(const std::string& status) {
    const std::locale& classic = std::locale::classic();
    if (boost::algorithm::iequals(status, "Analyze", classic) || boost::algorithm::istarts_with(status, "Fix", classic))
        return reporter::AnnotationLevel::error;
    if (boost::algorithm::iequals(status, "Defer", classic)) return reporter::AnnotationLevel::warn;
    return std::nullopt;
}

}  // namespace

void readKlocworkReport(XmlContext& context, reporter::Suite& suite) {
    IssuePlacement placement(context, suite);
    forEachChildNamed(context, "problem", [&] {
        const Problem problem = readProblem(context);
        if (problem.state == "Fixed") return;
        const std::optional<reporter::AnnotationLevel> level = citingLevel(problem.citing_status);
        if (!level) return;
        reporter::Annotation& file = placement.fileAt(problem.file);
        Issue issue{*level, problem.line, problem.column, problem.severity, problem.code,
                    "*" + problem.citing_status + "* " + problem.message};
        // Without a line, the method at least says where in the file the problem is.
        if (issue.line.empty() && !problem.method.empty() && problem.method != placement.placedFileName()) issue.line = problem.method;
        IssuePlacement::add(file, issue);
    });
}

}  // namespace zol
