// The toolkit every format reader starts from: walking child elements, placeholder names,
// numbered failure annotations, failure summaries and the name and path rules readers share.
#pragma once

#include "convert/failure_text.h"
#include "report/suite.h"
#include "xml/xml_context.h"

#include <string>
#include <string_view>

namespace zol {

// The name of a suite or case the report leaves unnamed.
inline constexpr const char* kNamelessName = "~nameless~";
// The suite that holds the files that could not be converted.
inline constexpr const char* kInvalidName = "~invalid~";

// Visits the direct child elements in document order (only those named `only` when it is not
// empty), each the current element while `handle` looks at its tag name (compared exactly).
// With `releaseRead`, the memory of each visited child is given back once it is read, so the
// reader must not return to a child it has left; the children of a root still being loaded
// (XmlContext::startLoading) are then handed over one by one as they complete.
template <typename Handle>
void forEachChild(XmlContext& context, Handle&& handle, bool releaseRead = false, std::string_view only = {}) {
    const XmlElement& parent = context.current();
    const bool streamed = releaseRead && context.loading() && &parent == context.root();
    const XmlElement* child = streamed ? context.nextRootChild(nullptr) : parent.firstChild();
    while (child != nullptr) {
        if (only.empty() || child->name() == only) {
            ElementScope scope(context, *child);
            handle(child->name());
        }
        // The next child is found before this one's memory goes back.
        const XmlElement* next = streamed ? context.nextRootChild(child) : child->nextSibling();
        if (releaseRead) context.releaseRead(*child);
        child = next;
    }
}

// The case takes its suite's start time, when the suite has one.
void startWithSuite(reporter::Case& testCase);

// Records on the temporary suite where its content came from: "__VX_origin" is the file's path
// and "__VX_metadata" the entry's metadata text when there is one. Both reach the written
// report, so the credentials of an address in them are masked.
void recordOrigin(reporter::Suite& suite, const std::string& path, const std::string& metadata);

// Custom data taken from a report's content. The reserved "__VX_" keys stay the client's own:
// a report cannot plant one.
void setContentCustomData(reporter::ReportObject& object, const std::string& key, std::string value);

// What attachLocalFile found at a path.
enum class LocalFile { attached, not_regular, missing };

// Attaches the file at `path` (relative to the working folder) to the annotation when it is a
// regular file. Anything else there (a folder, FIFO or device) is never read: the annotation
// gets no file and warns "The specified path is not a regular file: "PATH"". Nothing changes
// when nothing is there.
LocalFile attachLocalFile(reporter::Annotation& annotation, const std::string& path);

// Calls `read` for each child of the current element whose tag is exactly `tag`, in document
// order, with that child as the current element.
template <class Read>
void forEachChildNamed(XmlContext& context, std::string_view tag, Read&& read) {
    forEachChild(context, [&](std::string_view) { read(); }, false, tag);
}

// True for the words that mark a failed outcome: "failure", "warning" and "error".
bool isFailureWord(std::string_view word);

// "NN. word", the number with two digits at least: the name of the case's Nth failure.
std::string numberedName(int number, const std::string& word);

// Adds the case's failure annotation "NN. word" and sets the case's status: errored with a
// fatal annotation for an error, failed with an error annotation otherwise.
reporter::Annotation& addFailureAnnotation(reporter::Case& testCase, int number, const std::string& word,
                                           bool isError);

// The last path component without its extension.
std::string pathStem(const std::string& path);

// The folder of `file` relative to the source root, for placing a suite in folder suites; empty
// when the file lies outside the root (a folder never climbs out of it).
std::string folderBelowRoot(const std::string& sourceRoot, const std::string& file);
// The same for a folder: `folder` itself relative to the source root, empty outside it.
std::string pathBelowRoot(const std::string& sourceRoot, const std::string& folder);

}  // namespace zol
