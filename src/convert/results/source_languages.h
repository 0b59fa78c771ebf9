// The languages whose source files declare test suites, and which of them a producer writes.
#pragma once

#include <boost/regex.hpp>

#include <set>
#include <string>
#include <vector>

namespace zol {

// How one language declares namespaces and suites, one trimmed line at a time.
struct SourceLanguage {
    boost::regex namespacePattern;  // empty when the language has no namespaces
    std::vector<int> namespaceGroups;
    boost::regex suitePattern;
    std::vector<int> suiteGroups;
    std::string separator;          // put after each namespace found
    bool singleNamespace = false;   // the namespace search ends at the first namespace line

    bool hasNamespaces() const { return !namespacePattern.empty(); }
};

// The language of a lower-case extension with its dot (".java"), or null when no language uses it.
const SourceLanguage* sourceLanguageFor(const std::string& extension);

// Every extension of the language table, in byte order.
const std::set<std::string>& sourceExtensions();

// The extensions a producer name ("surefire", "jest") or an extension (".java") lets the finder
// read; empty means every extension of the table.
std::set<std::string> allowedSourceExtensions(const std::string& producerOrExtension);

// The suite names a source file declares, qualified by its namespaces, in the order of its lines.
// A file that cannot be opened declares nothing.
std::vector<std::string> readSuiteDeclarations(const std::string& filePath, const SourceLanguage& language);

// The lower-case extension of a file name, from its last dot ("" when it has none).
std::string lowerExtension(const std::string& fileName);

}  // namespace zol
