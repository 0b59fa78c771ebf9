// Reading the result entries of a push into its report tree: list files, patterns, folders,
// attachments, metadata and metric instructions.
#pragma once

#include "system/messages.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zol {
namespace reporter {
class Suite;
}

// How deep list files may name further list files. Real lists name a few others, if any. Each
// level takes a few kilobytes of the main thread's stack, and a chain of 3,000 levels overflowed
// its 8 MiB with the sanitizers; a chain of 64 runs in less than 384 KiB even with them.
inline constexpr std::size_t kMaxListFileDepth = 64;

// How many entries the list files of one push may name in all, counted across every list it
// reads: far above real use, a bound on the work a few small files can ask for.
inline constexpr std::size_t kMaxListedEntries = 1000000;

// Reads the result entries of one push into the tree below `root`, one after the other,
// writing one line per file to `log`. A problem with one file or entry is printed as an
// "Error: " line and kept on the Environment annotation; it never stops the push. `basePath` is
// the folder source paths in XML reports are taken relative to. A list file is read once in a
// push: naming it again can only repeat what it gave.
class ResultEntries {
public:
    ResultEntries(const std::string& basePath, reporter::Suite& root, std::ostream& log, Messages& messages,
                  std::size_t maxListedEntries = kMaxListedEntries);
    ~ResultEntries();
    ResultEntries(const ResultEntries&) = delete;
    ResultEntries& operator=(const ResultEntries&) = delete;

    // Expands one entry and reads each of its files.
    void process(const std::string& entry);

private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// One entry read as a push of its own.
void processResultEntry(const std::string& basePath, const std::string& entry, reporter::Suite& root,
                        std::ostream& log, Messages& messages);

// Reads one file into the target suite by its extension; failures go to `errors`, and a file
// that fails to convert becomes an errored case under "~invalid~".
void addResultFile(const std::string& basePath, const std::string& file, const std::string& metadata,
                   reporter::Suite& target, std::vector<std::string>& errors, Messages& messages);

// Attaches one file to the target suite as an annotation described by the metadata.
void attachFileEntry(const std::string& file, const std::string& metadata, reporter::Suite& target,
                     std::vector<std::string>& errors, Messages& messages);

// True for the extensions that the text-input reader takes (".log", ".txt", ".html", ...).
bool isTextLikeFile(const std::string& file);

}  // namespace zol
