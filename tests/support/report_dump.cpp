/*
 * Turns a report tree into indented text by walking it depth first, and builds suites and cases
 * whose times don't depend on the clock. One Dumper gathers the whole text in a single stream:
 * each object opens its own line, then its annotations and custom data follow one level deeper,
 * and for a suite its children after them. Changing the order of these steps changes every dump,
 * so texts stored for comparison would no longer match.
 */
#include "support/report_dump.h"

#include <boost/crc.hpp>

#include <iomanip>
#include <sstream>

namespace vxtest {

using namespace zol::reporter;

namespace {

class Dumper {
public:
    // Set once for the whole stream: every floating-point value gets six decimals, 1.5 showing as
    // 1.500000, and differences below that don't show.
    Dumper() { out_ << std::fixed << std::setprecision(6); }
    std::string take() { return out_.str(); }

    // Prints what lies below the object and not the object itself. Children that are neither
    // suites nor cases are skipped here; annotations come from their own container instead.
    void children(const ReportObject& object, int depth) {
        for (const ReportObject* child : object.children) {
            if (const auto* suite = dynamic_cast<const Suite*>(child)) {
                line(depth) << "suite '" << suite->name << "'";
                fields(*suite);
                // Counted afresh for each suite, so an outer suite's total is not mixed with that
                // of an inner one.
                StatusCounts counts;
                suite->countStatuses(counts);
                out_ << " type=" << suiteTypeWord(suite->effectiveType()) << " start=" << suite->start_time
                     << " total=" << counts.total << " cached=" << suite->cached << " source='"
                     << suite->source_file << "' runner='" << suite->runner << "'";
                annotations(suite->annotations, depth + 1);
                customData(*suite, depth + 1);
                children(*suite, depth + 1);
            } else if (const auto* testCase = dynamic_cast<const Case*>(child)) {
                line(depth) << "case '" << testCase->name << "'";
                fields(*testCase);
                out_ << " status=" << statusWord(testCase->status) << " start=" << testCase->start_time
                     << " duration=" << testCase->duration << " fixed=" << testCase->duration_fixed;
                annotations(testCase->annotations, depth + 1);
                customData(*testCase, depth + 1);
            }
        }
    }

    // The container groups annotations under a key; the key is not printed, and the groups come in
    // the container's order.
    void annotations(const ReportObjects<Annotation, true>& container, int depth) {
        for (const auto& [key, list] : container) {
            for (const Annotation* annotation : list) {
                line(depth) << "annotation '" << annotation->name << "'";
                fields(*annotation);
                // The checksum runs over the compressed bytes, and the size is theirs too. Equal
                // text that was compressed differently therefore shows as a difference.
                boost::crc_32_type crc;
                crc.process_bytes(annotation->gzipContent().data(), annotation->gzipContent().size());
                out_ << " level=" << levelWord(annotation->level) << " file='" << annotation->file
                     << "' file_name='" << annotation->file_name << "' mime='" << annotation->mime_type
                     << "' link=" << annotation->link_file << " content=" << annotation->gzipContent().size() << "/"
                     << crc.checksum();
                for (const auto& [label, comments] : annotation->comments) {
                    for (const Comment* comment : comments) {
                        line(depth + 1) << "comment '" << comment->name << "'";
                        fields(*comment);
                    }
                }
                customData(*annotation, depth + 1);
            }
        }
    }

    void customData(const ReportObject& object, int depth) {
        for (const auto& [key, value] : object.custom_data) line(depth) << "data '" << key << "'='" << value << "'";
    }

private:
    // The line break comes first, so callers can keep appending fields to the returned stream. A
    // dump that isn't empty thus starts with a line break and ends without one. Depth 2 indents by
    // four spaces.
    std::ostream& line(int depth) {
        out_ << "\n" << std::string(static_cast<std::size_t>(depth) * 2, ' ');
        return out_;
    }
    void fields(const ReportObject& object) { out_ << " description='" << object.description << "'"; }

    std::ostringstream out_;
};

}  // namespace

// The root's annotations and its direct children both start at depth 0, as the root has no line of
// its own.
std::string dumpReportTree(const Suite& root) {
    Dumper dumper;
    dumper.annotations(root.annotations, 0);
    dumper.children(root, 0);
    return dumper.take();
}

// Every case gets the same start time, one second after that of addFixedSuite, so the order of
// cases can't be told from it.
Case* addFixedCase(Suite& suite, const std::string& name, CaseStatus status, double duration) {
    Case* testCase = suite.cases.add(name);
    testCase->setStatus(status);
    testCase->duration = duration;
    testCase->duration_fixed = true;
    testCase->start_time = "2024-05-01T13:45:08";
    return testCase;
}

// Only the stored type is set; a dump prints effectiveType(), which is asked of the suite
// separately.
Suite* addFixedSuite(Suite& parent, const std::string& name, SuiteType type) {
    Suite* suite = parent.suites.add(name);
    suite->type = type;
    suite->start_time = "2024-05-01T13:45:07";
    return suite;
}

}  // namespace vxtest
