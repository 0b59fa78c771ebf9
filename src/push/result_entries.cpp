// Result entries of a push: from entry text to files merged into the report tree.
#include "push/result_entries.h"

#include "convert/reading.h"
#include "convert/text/input_file.h"
#include "convert/xml_report.h"
#include "credentials/url_credentials.h"
#include "push/file_glob.h"
#include "push/result_entry.h"
#include "report/environment_annotation.h"
#include "report/suite.h"
#include "system/error.h"
#include "system/paths.h"
#include "system/text.h"
#include "xml/xml_context.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>

#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string_view>

namespace fs = boost::filesystem;

namespace zol {
namespace {

using reporter::Suite;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// An entry as a message quotes it: one word, its credentials masked as its own reading finds
// them, blanks and all (the message's masking reads it word by word).
std::string quotedEntry(const std::string& text) { return quoted(maskArgumentCredentials(text)); }

// Prints the problem and keeps it on the Environment annotation, there with a capital letter.
std::string capitalized(std::string text) {
    if (!text.empty()) text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    return text;
}

void reportEntryProblem(const std::string& problem, Suite& root, Messages& messages) {
    messages.line("Error: " + problem);
    reportIssue(capitalized(problem), root, "error");
}

void recordFileError(const std::string& text, std::vector<std::string>& errors, Messages& messages) {
    errors.push_back(text);
    messages.line("Error: " + text);
}

// Reads one XML file into a temporary folder suite and merges that into the target.
void loadXmlFile(Suite& target, const std::string& file, const std::string& metadata, const std::string& basePath) {
    Suite temporary("report");
    temporary.type = reporter::SuiteType::folder;
    XmlContext context(file, metadata, basePath);
    convertXmlReport(context, temporary);
    target.absorb(temporary);
}

// A file that could not be converted shows in the report as an errored case holding the file.
void addInvalidFileCase(Suite& target, const std::string& file, const std::string& message) {
    Suite* invalid = target.suites.add(kInvalidName, true);
    reporter::Case* entry = invalid->cases.add(file);
    entry->description = "Invalid result file!";
    entry->setStatus(reporter::CaseStatus::errored);
    reporter::Annotation* content = entry->annotations.add("Content");
    content->level = reporter::AnnotationLevel::error;
    content->description = message;
    boost::system::error_code error;
    if (fs::is_regular_file(file, error) && fs::file_size(file, error) > 0 && !error)
        content->setFile(reporter::FileInfo{file, "", "application/octet-stream", false, ""});
}

// Takes a scratch "__VX_invalid" mark off a suite, reporting it when it is there.
void takeInvalidMark(Suite& suite, const std::string& expected, bool anyValue, const std::string& what,
                     std::vector<std::string>& errors, Messages& messages) {
    auto mark = suite.custom_data.find("__VX_invalid");
    if (mark == suite.custom_data.end() || (!anyValue && mark->second != expected)) return;
    recordFileError("Invalid or non-existing " + what + " " + quoted(mark->second) + " specified!", errors, messages);
    suite.custom_data.erase(mark);
}

// Reads one text-like file into a temporary folder suite and merges that into the target. A
// metric file its metadata names that cannot be read is reported here, before the merge can
// rename the suite that holds the mark.
void loadTextFile(Suite& target, const std::string& file, const std::string& metadata, const std::string& basePath,
                  std::vector<std::string>& errors, Messages& messages) {
    Suite temporary("report");
    temporary.type = reporter::SuiteType::folder;
    InputFile input(file, metadata, basePath);
    input.read(temporary);
    if (!metadata.empty() && metadata != "lint" && metadata != "issues")
        for (auto& [name, suites] : temporary.suites)
            for (Suite* suite : suites) takeInvalidMark(*suite, "", true, "metrics file", errors, messages);
    target.absorb(temporary);
}

struct EntryReader {
    const std::string basePath;
    Suite& root;
    std::ostream& log;
    Messages& messages;
    std::size_t maxListedEntries = kMaxListedEntries;
    // Every list file of the push, true while it is being read.
    std::map<FileIdentity, bool> listsOpen{};
    std::set<FileIdentity> reportedLoops{};  // lists reported as including themselves
    std::size_t listDepth = 0;               // list files being read
    std::size_t listedEntries = 0;           // entries the push's list files have named

    // `namedBy` is the list file the entry comes from, empty for an entry of the push itself.
    void process(const std::string& entry, const std::string& namedBy = "");
    void processEntry(const std::string& entry, const std::string& namedBy);
    void processListFile(const std::string& listPath, const std::string& namedBy);
    void readListedEntries(const std::string& listPath, std::string_view text);
    void processMetricInstruction(const ResultEntry& entry, const std::string& logLine);
    void processFiles(const ResultEntry& entry, const std::string& folderPrefix, const std::string& metadataSuffix);
};

void EntryReader::process(const std::string& text, const std::string& namedBy) {
    try {
        processEntry(text, namedBy);
    } catch (const ErrorBase& error) {
        // An entry whose files cannot be looked for (no working folder, no descriptor left)
        // stops itself only.
        reportEntryProblem("inaccessible result entry " + quotedEntry(text) + " specified! " +
                               error.message().text(),
                           root, messages);
    }
}

void EntryReader::processEntry(const std::string& text, const std::string& namedBy) {
    if (text.empty()) return;
    // No file name holds a NUL byte: the system would take the name only up to it, and a pattern
    // walk would enter the same folder again and again under ever longer names.
    if (text.find('\0') != std::string::npos) {
        const std::string shown = boost::algorithm::replace_all_copy(text, std::string(1, '\0'), "\\0");
        reportEntryProblem("invalid result entry " + quotedEntry(shown) + " specified!", root, messages);
        return;
    }
    if (text.front() == '@') {
        processListFile(boost::algorithm::trim_copy(text.substr(1)), namedBy);
        return;
    }
    std::optional<ResultEntry> entry = parseResultEntry(text);
    // A folder deeper than the report tree may grow is refused like any other bad entry.
    if (!entry || reporter::folderPathDepth(entry->folder) > reporter::kMaxFolderDepth) {
        reportEntryProblem("invalid result entry " + quotedEntry(text) + " specified!", root, messages);
        return;
    }
    // The metadata shows in the log, in descriptions and in the report's custom data: an
    // address in it keeps its credentials to itself everywhere.
    entry->metadata = maskUrlCredentials(entry->metadata);
    const std::string folderPrefix = entry->folder.empty() ? " " : " [" + entry->folder + "]";
    const std::string metadataSuffix = entry->metadata.empty() ? "" : "{" + entry->metadata + "}";
    if (entry->isMetricInstruction()) {
        processMetricInstruction(*entry, folderPrefix + "." + metadataSuffix);
        return;
    }
    processFiles(*entry, folderPrefix, metadataSuffix);
}

void EntryReader::processListFile(const std::string& listPath, const std::string& namedBy) {
    if (listDepth >= kMaxListFileDepth) {
        reportEntryProblem("list file " + quoted(listPath) + " specified more than " +
                               std::to_string(kMaxListFileDepth) + " levels deep!",
                           root, messages);
        return;
    }
    // A list line is '@' and a path, with no folder or metadata: a list read again could only
    // repeat its entries, and lists that each name the next twice would double the work at
    // every level.
    const ListFile list =
        readListFile(absolutePath(listPath), [this](const FileIdentity& file) { return listsOpen.count(file) != 0; });
    if (list.outcome == ListFile::Outcome::unreadable) {
        if (list.missing) {
            reportEntryProblem("inaccessible or non-existing file " + quoted(listPath) + " specified!", root, messages);
        } else {
            reportEntryProblem("inaccessible file " + quoted(listPath) + " specified! " + capitalized(list.reason) + ".",
                               root, messages);
        }
        return;
    }
    if (list.outcome == ListFile::Outcome::skipped) {
        if (!listsOpen[list.identity]) {
            // Nothing is lost, so this is a warning, and like the push's other warnings it is
            // printed only.
            messages.line("Warning: list file " + quoted(listPath) + " specified again" +
                          (namedBy.empty() ? "" : " in " + quoted(namedBy)) + "! It is read only once.");
        } else if (reportedLoops.insert(list.identity).second) {
            // A list that names itself, directly or through others, is read once.
            reportEntryProblem("recursive list file " + quoted(listPath) + " specified!", root, messages);
        }
        return;
    }
    listsOpen[list.identity] = true;
    ++listDepth;
    readListedEntries(listPath, list.text());
    --listDepth;
    listsOpen[list.identity] = false;
}

void EntryReader::readListedEntries(const std::string& listPath, std::string_view text) {
    std::string_view line;
    for (std::size_t number = 1; takeLine(text, line); ++number) {
        if (namesNoEntry(line)) continue;
        if (listedEntries == maxListedEntries) {
            reportEntryProblem("list file " + quoted(listPath) + " specified past " + std::to_string(maxListedEntries) +
                                   " listed entries in all! Its further entries are left out.",
                               root, messages);
            return;
        }
        ++listedEntries;
        const std::optional<std::string> entry = listFileEntry(line);
        if (!entry) {
            reportEntryProblem("list file " + quoted(listPath) + " line " + std::to_string(number) +
                                   " expands to more than " + std::to_string(kMaxListedEntryLength) + " characters!",
                               root, messages);
            continue;
        }
        process(*entry, listPath);
    }
}

void EntryReader::processMetricInstruction(const ResultEntry& entry, const std::string& logLine) {
    const std::size_t slash = entry.folder.rfind('/');
    const std::string name = slash == std::string::npos ? entry.folder : entry.folder.substr(slash + 1);
    Suite* parent = slash == std::string::npos ? &root : root.findOrCreatePath(entry.folder.substr(0, slash));
    Suite* suite = parent->suites.first(name);
    if (!suite) {
        reportEntryProblem("non-existing result suite " + quoted(name) + " specified!", root, messages);
        return;
    }
    log << logLine << std::endl;
    suite->setMetricsFromCsv(entry.metadata);
    std::vector<std::string> errors;
    takeInvalidMark(*suite, "", true, "metrics file", errors, messages);
    for (const std::string& error : errors) reportIssue(error, root, "error");
}

void EntryReader::processFiles(const ResultEntry& entry, const std::string& folderPrefix,
                               const std::string& metadataSuffix) {
    std::vector<std::string> files;
    expandFileEntry(entry.path, files);
    if (files.empty()) {
        reportEntryProblem("non-existing result file " + quotedEntry(entry.path) + " specified!", root, messages);
        return;
    }
    std::vector<std::string> errors;
    if (entry.attach) {
        Suite& target = *root.findOrCreatePath(entry.folder);
        for (const std::string& file : files) {
            log << folderPrefix << "+" << file << metadataSuffix << std::endl;
            attachFileEntry(file, entry.metadata, target, errors, messages);
        }
    } else if (!entry.metadata.empty()) {
        // Files with metadata are ordered together before they join the folder.
        Suite temporary("report");
        temporary.type = reporter::SuiteType::folder;
        for (const std::string& file : files) {
            log << folderPrefix << file << metadataSuffix << std::endl;
            addResultFile(basePath, file, entry.metadata, temporary, errors, messages);
        }
        temporary.sortChildren();
        root.findOrCreatePath(entry.folder)->absorb(temporary);
    } else {
        Suite& target = *root.findOrCreatePath(entry.folder);
        for (const std::string& file : files) {
            log << folderPrefix << file << metadataSuffix << std::endl;
            addResultFile(basePath, file, "", target, errors, messages);
        }
    }
    for (const std::string& error : errors) reportIssue(error, root, "error");
}

}  // namespace

struct ResultEntries::Reader : EntryReader {};

ResultEntries::ResultEntries(const std::string& basePath, Suite& root, std::ostream& log, Messages& messages,
                             std::size_t maxListedEntries)
    : reader_(new Reader{
          {.basePath = basePath, .root = root, .log = log, .messages = messages, .maxListedEntries = maxListedEntries}}) {}

ResultEntries::~ResultEntries() = default;

void ResultEntries::process(const std::string& entry) { reader_->process(entry); }

bool isTextLikeFile(const std::string& file) {
    static const std::set<std::string> extensions = {".log", ".txt",  ".text", ".md",  ".markdown", ".html",
                                                     ".htm", ".wrn", ".err",  ".url", ".desktop",  ".webloc"};
    return extensions.count(boost::algorithm::to_lower_copy(fs::path(file).extension().string())) != 0;
}

void addResultFile(const std::string& basePath, const std::string& file, const std::string& metadata,
                   Suite& target, std::vector<std::string>& errors, Messages& messages) {
    try {
        if (isTextLikeFile(file)) {
            loadTextFile(target, file, metadata, basePath, errors, messages);
        } else {
            loadXmlFile(target, file, metadata, basePath);
            takeInvalidMark(target, metadata, false, "test-source base path", errors, messages);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory tells nothing of the file, and a push without it is no success.
        throw std::runtime_error("Not enough memory to read " + quoted(file) + ".");
    } catch (const std::exception& failure) {
        // One file that cannot be read never stops the others.
        const ErrorBase* error = dynamic_cast<const ErrorBase*>(&failure);
        const std::string message = error ? error->message().text() : failure.what();
        recordFileError("Invalid result file " + quoted(file) + " specified! " + message, errors, messages);
        addInvalidFileCase(target, file, message);
    }
}

void attachFileEntry(const std::string& file, const std::string& metadata, Suite& target,
                     std::vector<std::string>& errors, Messages& messages) {
    try {
        target.addFileAnnotation(file, metadata);
    } catch (const ErrorBase& error) {
        recordFileError("Invalid result file " + quoted(file) + " specified! " + error.message().text(), errors, messages);
    }
}

void processResultEntry(const std::string& basePath, const std::string& entry, Suite& root, std::ostream& log,
                        Messages& messages) {
    ResultEntries(basePath, root, log, messages).process(entry);
}

}  // namespace zol
