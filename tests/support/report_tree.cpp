// Text form of report trees for whole-tree comparisons in tests.
#include "support/report_tree.h"

#include "report/gzip.h"

#include <sstream>

namespace vxtest {
namespace {

using namespace zol::reporter;

// An empty value prints nothing, so a field left empty and one never set look the same. Quotes
// inside a value are not escaped.
void field(std::ostringstream& out, const char* name, const std::string& value)
{
    if (!value.empty())
        out << ' ' << name << "=\"" << value << '"';
}

void customData(std::ostringstream& out, const ReportObject& object)
{
    for (const auto& [key, value] : object.custom_data)
        out << " [" << key << "=" << value << ']';
}

// Writes one line for the object, then its children one level deeper, in their stored order.
// Numbers use the stream's default of six significant digits, so 0.12345678 shows as 0.123457.
void write(std::ostringstream& out, const ReportObject& object, int depth)
{
    out << std::string(2 * depth, ' ');
    if (const auto* suite = dynamic_cast<const Suite*>(&object)) {
        out << "suite \"" << suite->name << "\" " << suiteTypeWord(suite->effectiveType());
        // Zero is left out, which keeps expected texts short; a duration in the text is therefore
        // one that isn't zero.
        if (suite->duration != 0)
            out << " duration=" << suite->duration;
        if (suite->cached != 0)
            out << " cached=" << suite->cached;
        field(out, "source", suite->source_file);
        field(out, "runner", suite->runner);
    } else if (const auto* c = dynamic_cast<const Case*>(&object)) {
        out << "case \"" << c->name << "\" " << statusWord(c->status);
        if (c->duration != 0)
            out << " duration=" << c->duration;
        if (c->duration_fixed)
            out << " fixed";
    } else if (const auto* a = dynamic_cast<const Annotation*>(&object)) {
        out << "annotation \"" << a->name << "\" " << levelWord(a->level);
        field(out, "file", a->file);
        field(out, "name", a->file_name);
        field(out, "mime", a->mime_type);
        if (a->link_file)
            out << " link";
        // Unpacked before printing, so contents compare by their text and not by how they were
        // compressed. Line breaks in the content carry over, and such an annotation spans several
        // lines.
        field(out, "content", gzipDecompress(a->gzipContent()));
    } else if (dynamic_cast<const Comment*>(&object)) {
        out << "comment \"" << object.name << "\"";
    } else {
        // Keeps an object of another kind visible in the comparison instead of dropping it.
        out << "object \"" << object.name << "\"";
    }
    field(out, "description", object.description);
    customData(out, object);
    out << '\n';
    for (const ReportObject* child : object.children)
        write(out, *child, depth + 1);
}

// The prefix grows by one suite name per level: case "t" in suite "b" inside "a" gives "a/b/t
// passed". A suite without cases leaves no trace.
void listCases(const Suite& suite, const std::string& prefix, std::vector<std::string>& out)
{
    for (const ReportObject* child : suite.children) {
        if (const auto* sub = dynamic_cast<const Suite*>(child))
            listCases(*sub, prefix + sub->name + "/", out);
        else if (const auto* testCase = dynamic_cast<const Case*>(child))
            out.push_back(prefix + testCase->name + " " + statusWord(testCase->status));
    }
}

}  // namespace

std::string reportTree(const ReportObject& root)
{
    std::ostringstream out;
    write(out, root, 0);
    return out.str();
}

// Starts with an empty prefix, so the root's name is missing from the paths, while reportTree
// gives the root the first line.
std::vector<std::string> caseList(const Suite& root)
{
    std::vector<std::string> out;
    listCases(root, "", out);
    return out;
}

}  // namespace vxtest
