// The per-root index of source files and the lookups answered from it.
#include "convert/results/source_finder.h"

#include "convert/reading.h"
#include "system/folder_visits.h"
#include "system/paths.h"
#include "system/text.h"
#include "convert/results/source_languages.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace zol {
namespace {

namespace fs = boost::filesystem;

// A folder of build output or installed dependencies, recognised by a marker file beside it,
// is passed over by lookups for the language whose files it would otherwise offer twice.
struct FolderRule {
    const char* extension;  // the rule holds for lookups that allow this extension
    unsigned bit;
    const char* folder;
    std::vector<const char*> markers;
};

const std::vector<FolderRule>& folderRules() {
    static const std::vector<FolderRule> rules{
        {".java", 1u << 0, "target", {"pom.xml"}},
        {".java", 1u << 0, "build", {"build.gradle", ".gradle"}},
        {".js", 1u << 1, "node_modules", {"package.json"}},
        {".php", 1u << 2, "vendor", {"composer.json"}},
        {".py", 1u << 3, ".venv", {"Pipfile"}},
        {".rb", 1u << 4, "vendor", {"Gemfile"}},
    };
    return rules;
}

bool isVersionControlFolder(const std::string& name) {
    static const std::set<std::string> names{".bzr", ".git", ".hg", ".jj", ".pijul", ".svn", "CVS", "_darcs"};
    return names.count(name) != 0;
}

struct IndexedFile {
    std::string path;
    std::string extension;
    unsigned passedOverFor = 0;  // folder-rule bits of the folders above it
    bool read = false;
};

// The files of one kind (extension and folder rules above) that declare a name, in walk order.
// A lookup may use either all of them or none, and they are read together, in that order.
using DeclaringFiles = std::vector<std::size_t>;

// Numbers of the files walked from a folder: the walk visits a folder's files, and those of the
// plain folders below it, in one run.
struct FileRange {
    std::size_t first = 0;
    std::size_t end = 0;
};

// Everything known about one source root.
struct SourceIndex {
    std::vector<IndexedFile> files;                                         // in walk order
    std::map<std::string, std::vector<DeclaringFiles>, std::less<>> names;  // declared name -> its files by kind
    std::map<std::string, FileRange> folders;                               // walked folder -> its files
    std::map<std::string, FileRange> linkedFolders;                         // folder a link led to -> its files
    std::set<std::set<std::string>> readFor;                                // extension sets whose files are all read
};

// What a lookup may use: its extensions, and the folder rules that hold for them.
struct LookupFilter {
    std::set<std::string> extensions;
    unsigned passedOver = 0;

    explicit LookupFilter(const std::set<std::string>& allowed)
        : extensions(allowed.empty() ? sourceExtensions() : allowed) {
        for (const auto& rule : folderRules())
            if (extensions.count(rule.extension)) passedOver |= rule.bit;
    }
    bool accepts(const IndexedFile& file) const {
        return (file.passedOverFor & passedOver) == 0 && extensions.count(file.extension) != 0;
    }
};

fs::path normalFolder(const std::string& folder) {
    fs::path path = fs::path(absolutePath(folder)).lexically_normal();
    while (path.filename() == "." && path.has_parent_path()) path = path.parent_path();
    return path;
}

// Walks a root once, in sorted order, the plain tree first and then the linked folders round by
// round, so a folder reachable without a link keeps its own path. Unreadable folders and entries
// are passed over, a folder is walked once however many links lead to it, and links never lead
// out of the root.
class TreeWalker {
public:
    TreeWalker(SourceIndex& index, const fs::path& root) : index_(index), visits_(root) {
        walk(root, 0);
        for (auto round = visits_.nextRound(); !round.empty(); round = visits_.nextRound()) {
            for (const FolderVisits::Step& step : round) {
                const std::size_t first = index_.files.size();
                if (walk(step.folder, static_cast<unsigned>(step.mark)))
                    index_.linkedFolders.try_emplace(step.folder.string(), FileRange{first, index_.files.size()});
            }
        }
    }

private:
    static std::vector<std::string> sortedEntries(const fs::path& folder) {
        std::vector<std::string> names;
        boost::system::error_code error;
        fs::directory_iterator entry(folder, error), end;
        for (; !error && entry != end; entry.increment(error)) names.push_back(entry->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    unsigned rulesFor(const fs::path& parent, const std::string& name) const {
        unsigned bits = 0;
        for (const auto& rule : folderRules()) {
            if (name != rule.folder || (bits & rule.bit)) continue;
            for (const char* marker : rule.markers)
                if (pathExists((parent / marker).string())) bits |= rule.bit;
        }
        return bits;
    }

    // Walks a folder not walked before and the plain folders below it, holding back the links;
    // false when the folder was not entered.
    bool walk(const fs::path& folder, unsigned passedOverFor) {
        if (!visits_.enter(folder)) return false;
        const std::size_t first = index_.files.size();
        for (const std::string& name : sortedEntries(folder)) {
            auto lastDot = name.rfind('.');
            if (name[0] == '.' && lastDot != 0 && lastDot != std::string::npos) continue;  // hidden stem
            fs::path entry = folder / name;
            boost::system::error_code error;
            fs::file_status status = fs::status(entry, error);
            if (error) continue;
            if (status.type() == fs::regular_file) {
                std::string extension = lowerExtension(name);
                if (!extension.empty() && sourceLanguageFor(extension))
                    index_.files.push_back({entry.string(), extension, passedOverFor, false});
            } else if (status.type() == fs::directory_file && !isVersionControlFolder(name)) {
                FolderVisits::Step step{entry, passedOverFor | rulesFor(folder, name)};
                if (!visits_.holdIfLinked(step)) walk(step.folder, static_cast<unsigned>(step.mark));
            }
        }
        index_.folders.try_emplace(folder.string(), FileRange{first, index_.files.size()});
        return true;
    }

    SourceIndex& index_;
    FolderVisits visits_;
};

SourceIndex& indexFor(const fs::path& root) {
    static std::map<fs::path, SourceIndex> indexes;
    auto [entry, created] = indexes.try_emplace(root);
    if (created) TreeWalker(entry->second, root);
    return entry->second;
}

// Reads, once each, the files a lookup may use and keeps their declarations.
void readFilesFor(SourceIndex& index, const LookupFilter& filter) {
    if (!index.readFor.insert(filter.extensions).second) return;
    for (std::size_t number = 0; number < index.files.size(); ++number) {
        IndexedFile& file = index.files[number];
        if (file.read || !filter.accepts(file)) continue;
        file.read = true;
        for (const std::string& name : readSuiteDeclarations(file.path, *sourceLanguageFor(file.extension))) {
            auto& kinds = index.names[name];
            auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const DeclaringFiles& files) {
                const IndexedFile& other = index.files[files.front()];
                return other.extension == file.extension && other.passedOverFor == file.passedOverFor;
            });
            if (kind == kinds.end()) kinds.emplace_back(1, number);
            else if (kind->back() != number) kind->push_back(number);
        }
    }
}

// The files walked below a folder: every file for the root; else the folder's own and those of
// the linked folders below it, which later rounds walked. None for a folder never walked.
std::vector<FileRange> filesBelow(const SourceIndex& index, const std::string& folder, bool wholeRoot) {
    if (wholeRoot) return {FileRange{0, index.files.size()}};
    const auto walked = index.folders.find(folder);
    if (walked == index.folders.end()) return {};
    std::vector<FileRange> ranges{walked->second};
    const std::string inside = folder + '/';
    for (auto link = index.linkedFolders.lower_bound(inside);
         link != index.linkedFolders.end() && link->first.compare(0, inside.size(), inside) == 0; ++link)
        ranges.push_back(link->second);
    return ranges;
}

// The first file in walk order within `ranges` that declares a name and that the lookup may use,
// or null. Whether a file may be used depends on its kind only, so each kind is asked once.
const IndexedFile* firstDeclaring(const SourceIndex& index, const std::vector<DeclaringFiles>& kinds,
                                  const LookupFilter& filter, const std::vector<FileRange>& ranges,
                                  bool (*qualifies)(const IndexedFile&, char), char next) {
    std::size_t best = index.files.size();
    for (const DeclaringFiles& files : kinds) {
        const IndexedFile& kind = index.files[files.front()];
        if (!filter.accepts(kind) || (qualifies && !qualifies(kind, next))) continue;
        for (const FileRange& range : ranges) {
            const auto first = std::lower_bound(files.begin(), files.end(), range.first);
            if (first != files.end() && *first < range.end && *first < best) best = *first;
        }
    }
    return best < index.files.size() ? &index.files[best] : nullptr;
}

bool isScriptOrRuby(const std::string& extension) {
    return extension == ".js" || extension == ".ts" || extension == ".jsx" || extension == ".coffee" ||
           extension == ".rb";
}

// A declared name that begins the sought one: a script or Ruby suite followed by anything but
// a letter ("Cart renders" in "Cart"), or a Java class followed by "$" (a nested class).
bool prefixQualifies(const IndexedFile& file, char next) {
    if (isScriptOrRuby(file.extension)) return !std::isalpha(static_cast<unsigned char>(next));
    return file.extension == ".java" && next == '$';
}

// The declared names that begin the sought one are tried longest first. A name that does not
// begin it shares a first part with it, and every shorter prefix sorts at or below that part:
// one search passes over the names in between instead of a walk over each.
bool findByPrefix(SourceMatch& match, const SourceIndex& index, const std::string& suiteName,
                  const LookupFilter& filter) {
    const std::string_view sought = suiteName;
    const std::vector<FileRange> everyFile = filesBelow(index, "", true);
    auto entry = index.names.lower_bound(sought);
    while (entry != index.names.begin()) {
        --entry;
        const std::string& name = entry->first;
        const std::size_t shared =
            std::mismatch(name.begin(), name.end(), sought.begin(), sought.end()).first - name.begin();
        if (shared == 0) break;
        if (shared < name.size()) {
            entry = index.names.upper_bound(sought.substr(0, shared));
            continue;
        }
        const IndexedFile* file = firstDeclaring(index, entry->second, filter, everyFile, prefixQualifies,
                                                 suiteName[name.size()]);
        if (!file) continue;
        match.filePath = file->path;
        match.qualifiedName = file->extension == ".java" ? suiteName : name;
        return true;
    }
    return false;
}

}  // namespace

bool scanSourcesForSuite(SourceMatch& match, const std::string& suiteName, const std::string& searchFolder,
                         const std::set<std::string>& allowedExtensions, const std::string& sourceRoot) {
    if (suiteName.empty() || sourceRoot.empty() || searchFolder.empty()) return false;
    const fs::path root = normalFolder(sourceRoot);
    const fs::path folder = normalFolder(searchFolder);
    const bool wholeRoot = folder == root;
    if (!wholeRoot && !liesBelow(folder, root)) return false;

    SourceIndex& index = indexFor(root);
    const LookupFilter filter(allowedExtensions);
    readFilesFor(index, filter);

    auto declared = index.names.find(suiteName);
    if (declared != index.names.end()) {
        const std::vector<FileRange> ranges = filesBelow(index, folder.string(), wholeRoot);
        if (const IndexedFile* file = firstDeclaring(index, declared->second, filter, ranges, nullptr, 0)) {
            match.filePath = file->path;
            match.qualifiedName = suiteName;
            return true;
        }
    }
    return wholeRoot && findByPrefix(match, index, suiteName, filter);
}

bool findSuiteSource(SourceMatch& match, const std::string& suiteName, const std::string& sourceRoot,
                     const std::string& producerOrExtension) {
    return scanSourcesForSuite(match, suiteName, sourceRoot, allowedSourceExtensions(producerOrExtension),
                               sourceRoot);
}

bool findSuiteSourceFile(std::string& file, const std::string& suiteName, const std::string& sourceRoot,
                         const std::string& producerOrExtension) {
    SourceMatch match;
    if (!findSuiteSource(match, suiteName, sourceRoot, producerOrExtension)) return false;
    file = match.filePath;
    return true;
}

bool resolveAgainstAncestors(const std::string& baseFolder, std::string& relativeFile) {
    if (baseFolder.empty() || relativeFile.empty()) return false;
    const fs::path relative(relativeFile);
    if (relative.has_root_directory()) return true;

    const fs::path base = normalFolder(baseFolder);
    const std::vector<fs::path> parts(base.begin(), base.end());
    const fs::path tail = relative.lexically_normal();
    // The base itself first, then each ancestor; a candidate outside the base is never touched.
    for (std::size_t kept = parts.size(); kept > 0; --kept) {
        fs::path ancestor;
        for (std::size_t i = 0; i < kept; ++i) ancestor /= parts[i];
        fs::path candidate = (ancestor / tail).lexically_normal();
        if (!liesBelow(candidate, base) || !pathExists(candidate.string())) continue;
        relativeFile = candidate.string();
        return true;
    }
    return false;
}

}  // namespace zol
