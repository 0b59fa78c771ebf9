#include "support/report_dump.h"

#include "report/suite.h"

#include <boost/crc.hpp>

#include <iomanip>
#include <sstream>

namespace vxtest {

namespace {

using namespace zol::reporter;

class Dumper {
public:
    Dumper() { out_ << std::fixed << std::setprecision(6); }
    std::string take() { return out_.str(); }

    void children(const ReportObject& object, int depth) {
        for (const ReportObject* child : object.children) {
            if (const auto* suite = dynamic_cast<const Suite*>(child)) {
                line(depth) << "suite '" << suite->name << "'";
                fields(*suite);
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

    void annotations(const ReportObjects<Annotation, true>& container, int depth) {
        for (const auto& [key, list] : container) {
            for (const Annotation* annotation : list) {
                line(depth) << "annotation '" << annotation->name << "'";
                fields(*annotation);
                boost::crc_32_type crc;
                crc.process_bytes(annotation->content.data(), annotation->content.size());
                out_ << " level=" << levelWord(annotation->level) << " file='" << annotation->file
                     << "' file_name='" << annotation->file_name << "' mime='" << annotation->mime_type
                     << "' link=" << annotation->link_file << " content=" << annotation->content.size() << "/"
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
    std::ostream& line(int depth) {
        out_ << "\n" << std::string(static_cast<std::size_t>(depth) * 2, ' ');
        return out_;
    }
    void fields(const ReportObject& object) { out_ << " description='" << object.description << "'"; }

    std::ostringstream out_;
};

}  // namespace

std::string dumpReportTree(const Suite& root) {
    Dumper dumper;
    dumper.annotations(root.annotations, 0);
    dumper.children(root, 0);
    return dumper.take();
}

}  // namespace vxtest
