// XML report bytes through the root-element dispatch into a report tree, then out through the
// reporter XML writer; what the writer makes must always read back.
#include "fuzz_support.h"

#include "convert/xml_report.h"
#include "report/suite.h"
#include "system/error.h"
#include "xml/reporter_writer.h"
#include "xml/xml_context.h"

#include <string>

namespace {

using zol::reporter::Suite;

// Reads one file the way a push does: into a temporary folder suite merged into the root.
bool readInto(Suite& root, const std::string& file, std::string* error) {
    Suite temporary("report");
    temporary.type = zol::reporter::SuiteType::folder;
    zol::XmlContext context(file, "", zol::fuzz::scratchFolder());
    try {
        zol::convertXmlReport(context, temporary);
    } catch (const zol::ErrorBase& failure) {
        if (error) *error = failure.message().text();
        return false;
    }
    if (!context.element_stack.empty()) zol::fuzz::fail("element stack left changed", file);
    root.absorb(temporary);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = zol::fuzz::writeScratchFile("input.xml", zol::fuzz::bytesOf(data, size));
    Suite root("report");
    if (!readInto(root, input, nullptr)) return 0;

    const std::string output = zol::fuzz::scratchFolder() + "/output.xml";
    {
        zol::XmlContext writer(output, "", "");
        zol::writeReporterXml(writer, root, "Vorlandix/fuzz");
    }
    Suite again("report");
    std::string error;
    if (!readInto(again, output, &error)) zol::fuzz::fail("the written reporter XML does not read back", error);
    return 0;
}
