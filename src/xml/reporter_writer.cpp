// The reporter XML writer: streams the report tree element by element, in the document's order.
#include "xml/reporter_writer.h"

#include "files/output_file.h"
#include "process/ordered_work.h"
#include "report/suite.h"
#include "system/error.h"
#include "xml/xml_context.h"
#include "xml/xml_stream_writer.h"
#include "xml/xml_text.h"

#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::Comment;
using reporter::ReportObject;
using reporter::Suite;

namespace {

// A level with at least this many suites and cases is written on several threads, each
// writing runs of this many of them, which are then joined in order.
constexpr std::size_t kParallelFrom = 64;
constexpr std::size_t kChildrenPerPiece = 32;
// Pieces written ahead of their turn, per thread.
constexpr std::size_t kPiecesAheadPerThread = 4;

class ReporterWriter {
public:
    ReporterWriter(OutputFile& out, unsigned helpers) : out_(out), xml_(out), helpers_(helpers) {}
    // Writes a piece below `depth` open elements (see XmlStreamWriter), on one thread.
    ReporterWriter(OutputFile& out, std::size_t depth) : out_(out), xml_(out, depth), helpers_(0) {}

    void writeDocument(const Suite& root, const std::string& product) {
        xml_.startElement("reporter");
        xml_.attribute("product_version", product);
        xml_.attribute("schema_version", std::string_view("1.0"));
        writeAnnotations(root.annotations);
        writeCustomData(root.custom_data);
        writeChildObjects(root.children);
        xml_.endElement();
        xml_.finish();
    }

private:
    void writeSuite(const Suite& suite) {
        xml_.startElement("test_suite");
        writeSuiteAttributes(suite);
        writeAnnotations(suite.annotations);
        writeCustomData(suite.custom_data);
        writeChildObjects(suite.children);
        xml_.endElement();
    }

    void writeCase(const Case& testCase) {
        xml_.startElement("test_case");
        writeCaseAttributes(testCase);
        writeAnnotations(testCase.annotations);
        writeCustomData(testCase.custom_data);
        xml_.endElement();
    }

    void writeAnnotation(const Annotation& annotation) {
        xml_.startElement("annotation");
        writeAnnotationAttributes(annotation);
        if (!annotation.link_file && annotation.hasContent()) writeContent(annotation.gzipContent());
        for (const auto& [label, comments] : annotation.comments) {
            for (const Comment* comment : comments) writeComment(*comment);
        }
        writeCustomData(annotation.custom_data);
        xml_.endElement();
    }

    void writeComment(const Comment& comment) {
        xml_.startElement("comment");
        xml_.attribute("label", comment.name);
        xml_.cdata(comment.description);
        writeCustomData(comment.custom_data);
        xml_.endElement();
    }

    void writeSuiteAttributes(const Suite& suite) {
        xml_.attribute("name", suite.name);
        if (!suite.description.empty()) xml_.attribute("description", suite.description);
        const std::string_view type = reporter::suiteTypeWord(suite.effectiveType());
        if (!type.empty()) xml_.attribute("type", type);
        xml_.attribute("start_time", suite.start_time);
        if (suite.cached != 0) xml_.attribute("cached", suite.cached);
        if (!suite.source_file.empty()) xml_.attribute("source_file", suite.source_file);
        if (!suite.runner.empty()) xml_.attribute("runner", suite.runner);
        reporter::StatusCounts counts;
        suite.countStatuses(counts);
        xml_.attribute("unknown", counts.unknown);
        xml_.attribute("in_progress", counts.in_progress);
        xml_.attribute("passed", counts.passed);
        xml_.attribute("failed", counts.failed);
        xml_.attribute("not_applicable", counts.not_applicable);
        xml_.attribute("errored", counts.errored);
        xml_.attribute("duration", counts.total);
    }

    void writeCaseAttributes(const Case& testCase) {
        xml_.attribute("name", testCase.name);
        if (!testCase.description.empty()) xml_.attribute("description", testCase.description);
        xml_.attribute("start_time", testCase.start_time);
        xml_.attribute("duration", testCase.duration);
        xml_.attribute("status", std::string_view(reporter::statusWord(testCase.status)));
    }

    void writeAnnotationAttributes(const Annotation& annotation) {
        xml_.attribute("name", annotation.name);
        if (!annotation.description.empty()) xml_.attribute("description", annotation.description);
        std::string level = reporter::levelWord(annotation.level);
        for (char& c : level) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        xml_.attribute("level", level);
        if (!annotation.file.empty()) xml_.attribute("file", annotation.file);
        if (!annotation.file_name.empty()) xml_.attribute("file_name", annotation.file_name);
        if (!annotation.mime_type.empty()) xml_.attribute("mime_type", annotation.mime_type);
        if (annotation.link_file) xml_.attribute("link_file", std::string_view("true"));
    }

    // The gzip bytes as Base64 in lines of 60 characters, each ended by a line feed.
    void writeContent(const std::string& content) {
        XMLSize_t length = 0;
        XMLByte* encoded = xercesc::Base64::encode(reinterpret_cast<const XMLByte*>(content.data()),
                                                   content.size(), &length);
        if (encoded == nullptr) throw ErrorBase("Failed to encode the content of an annotation.");
        const std::unique_ptr<XMLByte, void (*)(XMLByte*)> owner(
            encoded, [](XMLByte* p) { xercesc::XMLPlatformUtils::fgMemoryManager->deallocate(p); });
        xml_.cdata(std::string_view(reinterpret_cast<const char*>(encoded), length));
    }

    void writeAnnotations(const reporter::ReportObjects<Annotation, true>& annotations) {
        for (const auto& [name, list] : annotations) {
            for (const Annotation* annotation : list) writeAnnotation(*annotation);
        }
    }

    void writeCustomData(const std::map<std::string, std::string>& data) {
        for (const auto& [key, value] : data) {
            xml_.startElement("custom_data");
            xml_.attribute("name", key);
            xml_.cdata(value);
            xml_.endElement();
        }
    }

    // Suites and cases in the order of adding; annotations and comments were written already.
    void writeChildObjects(const std::vector<ReportObject*>& children) {
        if (helpers_ > 0 && children.size() >= kParallelFrom) {
            writeChildObjectsInPieces(children);
            return;
        }
        for (const ReportObject* child : children) writeChildObject(*child);
    }

    void writeChildObject(const ReportObject& child) {
        if (const auto* suite = dynamic_cast<const Suite*>(&child)) {
            writeSuite(*suite);
        } else if (const auto* testCase = dynamic_cast<const Case*>(&child)) {
            writeCase(*testCase);
        }
    }

    // The same bytes, written in pieces on helper threads and joined in order: writing a large
    // report took a fifth of a push.
    void writeChildObjectsInPieces(const std::vector<ReportObject*>& children) {
        xml_.startChildren();
        const std::size_t depth = xml_.depth();
        const std::size_t pieces = (children.size() + kChildrenPerPiece - 1) / kChildrenPerPiece;
        makeInOrder(
            pieces, helpers_, kPiecesAheadPerThread * helpers_,
            [&](std::size_t piece) {
                OutputFile memory = OutputFile::inMemory();
                ReporterWriter writer(memory, depth);
                const std::size_t end = std::min(children.size(), (piece + 1) * kChildrenPerPiece);
                for (std::size_t i = piece * kChildrenPerPiece; i < end; ++i) writer.writeChildObject(*children[i]);
                return memory.takeText();
            },
            [&](std::string&& text) { out_.write(text); });
    }

    OutputFile& out_;
    XmlStreamWriter xml_;
    unsigned helpers_;  // threads for writing large levels; none inside a piece
};

}  // namespace

void writeReporterXml(OutputFile& out, const Suite& root, const std::string& product) {
    try {
        initializeXmlPlatform();
        ReporterWriter(out, helperThreadsForThisMachine()).writeDocument(root, product);
        out.close();
    } catch (const ErrorBase&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;  // a shortage of memory, not a fault of the report
    } catch (const xercesc::XMLException& error) {
        throw ErrorBase("%s", transcodeToChars(error.getMessage()).data());
    } catch (const std::exception& error) {
        throw ErrorBase("%s", error.what());
    }
}

std::string writeReporterXml(XmlContext& context, const Suite& root, const std::string& product) {
    OutputFile out = OutputFile::create(context.path);
    writeReporterXml(out, root, product);
    return out.name();
}

}  // namespace zol
