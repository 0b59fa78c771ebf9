// Finds the source file that declares a test suite below a source root.
//
// The first lookup under a root walks the tree once, in sorted order with linked folders after
// the plain tree, and keeps an index of every source file; each file is read at most once, when
// a lookup first needs its language, and every declaration read is kept for the life of the
// process.
#pragma once

#include <set>
#include <string>

namespace zol {

struct SourceMatch {
    std::string filePath;       // the source root joined with the folders and the file name
    std::string qualifiedName;  // the name under which the suite was found
};

// Looks the suite up and stores the file's path in `file` when found.
bool findSuiteSourceFile(std::string& file, const std::string& suiteName, const std::string& sourceRoot,
                         const std::string& producerOrExtension);

// Looks the suite up among the files the producer (or the extension) can have written.
bool findSuiteSource(SourceMatch& match, const std::string& suiteName, const std::string& sourceRoot,
                     const std::string& producerOrExtension);

// Looks the suite up in the files below `searchFolder` whose extension is allowed (an empty set
// allows every source language). Only a search of the whole root also tries the prefix rules.
bool scanSourcesForSuite(SourceMatch& match, const std::string& suiteName, const std::string& searchFolder,
                         const std::set<std::string>& allowedExtensions, const std::string& sourceRoot);

// Finds `relativeFile` below `baseFolder`, also when its leading folders repeat the last folders
// of the base (base /w/a/b, file b/tests/t.py gives /w/a/b/tests/t.py); the result never lies
// outside the base. An absolute file is taken as it is. On success `relativeFile` becomes the path.
bool resolveAgainstAncestors(const std::string& baseFolder, std::string& relativeFile);

}  // namespace zol
