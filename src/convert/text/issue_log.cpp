// Build and lint logs read line by line: folder lines, location lines and the message wording.
#include "convert/text/issue_log.h"

#include "convert/source_path.h"
#include "system/text.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>
#include <unordered_map>
#include <vector>

namespace zol {
namespace {

using reporter::AnnotationLevel;

// make -w: "make[2]: Entering directory `/w/src'". GNU make 4.3 writes '/w/src', and a
// translated make may use typographic quotes, so every one of these quote pairs is accepted.
const boost::regex kMakeLine("g?make(\\[\\d+\\])?: (Entering|Leaving) directory (?:`|'|\xE2\x80\x98)(.*)(?:'|\xE2\x80\x99)$");

// MSBuild: '12>Project "C:\src\app.sln" (1) is building "C:\src\lib.vcxproj" (2) on node 1'
// and 'Done Building Project "C:\src\lib.vcxproj" (default targets).'
const boost::regex kProjectLine(R"re((\d+>)?(Done Building )?Project "([^"]+)".*(is building "([^"]+)".*)?)re");

// "src/a.c:12:5: text", "src/a.c:12: text", "src/a.c: text" and "C:\src\a.cpp(12,5): text".
const boost::regex kLocationLine(
    R"re((\d+>)?(([[:alpha:]]:[/\\](Program Files \(x86\)[/\\])?)?[[:alpha:]_.$/\\][^!%&*(+|:,?]+))re"
    R"re((:((\d+)(:(\d+))?\s*[:-]?)?|\((\d+|[[:alpha:]_][[:alnum:]_]*\.o(bj)?)([,-](\d+))?\)\s*:)\s+(.*)$)re",
    boost::regex::perl | boost::regex::icase);

// The message after the location: a severity word (with a code before its colon), a code of a
// letter and digits, or a bracketed code; the text; a trailing bracket with the rule; the rest.
// Every part of it is written so that no text makes it backtrack more than linearly: the
// bracketed code is one letter and anything up to "]" (not digits, then anything).
const boost::regex kMessage(
    R"re(((fatal error|[[:alpha:]!-]+ warning|fatal|error|warning|style|portability|performance|information|info|note|[FEWCR]|\[[EW]\]))re"
    R"re(\s*(([[:alnum:]-]+\s*)?:|-|\s)|([EWFCN]\d+)\s|\[([FEWCR][^\]]*)\])?)re"
    R"re(\s*([^\[]*)\s*(\[(?:(error|warning)/?)?([^\]]*)\])?(.*)$)re",
    boost::regex::perl | boost::regex::icase);

constexpr std::array<LevelWord, 13> kCategoryLevels = {{
    {"FATAL", AnnotationLevel::error},
    {"ERROR", AnnotationLevel::error},
    {"P1", AnnotationLevel::error},
    {"WARNING", AnnotationLevel::warn},
    {"STYLE", AnnotationLevel::warn},
    {"PERFORMANCE", AnnotationLevel::warn},
    {"PORTABILITY", AnnotationLevel::warn},
    {"P2", AnnotationLevel::warn},
    {"INFORMATION", AnnotationLevel::info},
    {"CONVENTION", AnnotationLevel::info},
    {"REFACTOR", AnnotationLevel::info},
    {"SUGGESTION", AnnotationLevel::info},
    {"P3", AnnotationLevel::info},
}};

// Severity letters of lint tools (pylint's F, E, W, C, R) as category words.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kLetterCategories = {{
    {"F", "fatal"}, {"E", "error"}, {"W", "warning"}, {"C", "convention"}, {"R", "refactor"},
}};

// Tools whose messages name a project, not a source file, in MSBuild logs.
constexpr std::array<std::string_view, 5> kBuildTools = {"CL", "CSC", "EXEC", "LINK", "MSBUILD"};

std::string str(const boost::csub_match& group) { return group.matched ? group.str() : std::string(); }
std::string trimmedStr(const boost::csub_match& group) { return std::string(trimmed(str(group))); }

std::string parentFolder(const std::string& path) { return boost::filesystem::path(path).parent_path().string(); }

bool isBuildToolFile(const std::string& file) {
    return std::find(kBuildTools.begin(), kBuildTools.end(), file) != kBuildTools.end() ||
           boost::algorithm::iends_with(file, ".targets") || boost::algorithm::icontains(file, "MSBuild");
}

// The text as a finding keeps it: typographic single quotes become "'", and "&" and "<" are
// escaped. Each in one pass into a new text, however many of them a line holds.
std::string findingText(std::string_view text) {
    constexpr std::string_view kLeftQuote = "\xE2\x80\x98", kRightQuote = "\xE2\x80\x99";
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::string_view quote = text.substr(at, kLeftQuote.size());
        if (quote == kLeftQuote || quote == kRightQuote) {
            plain += '\'';
            at += quote.size() - 1;
        } else {
            plain += text[at];
        }
    }
    return escapeMarkup(plain);
}

// One log line's finding, as the steps below fill it.
struct LogFinding {
    std::string file, line, column, message, category, code, text, rule, rest, project_folder;
};

// "P1" to "P3" priorities written after a check name: "some-check P2 use of strcpy".
void takePriority(LogFinding& finding) {
    const std::size_t p = finding.text.find('P');
    if (p == std::string::npos || p == 0 || p + 1 >= finding.text.size()) return;
    const char digit = finding.text[p + 1];
    if (!std::isspace(static_cast<unsigned char>(finding.text[p - 1])) || digit < '1' || digit > '3') return;
    if (p + 2 < finding.text.size() && !std::isspace(static_cast<unsigned char>(finding.text[p + 2]))) return;
    finding.category = finding.text.substr(p, 2);
    finding.code = std::string(trimmed(std::string_view(finding.text).substr(0, p)));
    finding.text = std::string(trimmed(std::string_view(finding.text).substr(p + 2)));
}

// The category, code, rule and text of a location line's message.
void readMessage(LogFinding& f, boost::cmatch& m) {
    if (!boost::regex_match(f.message.c_str(), f.message.c_str() + f.message.size(), m, kMessage)) return;
    f.category = boost::algorithm::trim_copy_if(str(m[2]), boost::algorithm::is_any_of("[]"));
    if (f.category == "fatal error")
        f.category = "fatal";
    else if (f.category.empty())
        f.category = str(m[9]);
    else if (boost::algorithm::iends_with(f.category, " warning"))
        f.category = "warning";
    else if (f.category == "info")
        f.category = "information";

    f.code = trimmedStr(m[4]);
    if (!f.code.empty()) {
        // PC-lint: "Info 830" and "Info 831" only point at another message.
        if (f.category == "Info")
            f.category = f.code == "830" || f.code == "831" ? "note" : "information";
        else if (f.category == "Note")
            f.category = "suggestion";
    } else {
        f.code = str(m[5]);
        if (!f.code.empty()) {
            // flake8: C9 complexity, N naming, F pyflakes; E and W are the letter itself.
            if (f.code.front() == 'C') f.category = "refactor";
            else if (f.code.front() == 'N') f.category = "convention";
            else if (f.code.front() == 'F') f.category = "error";
        }
        // A bracketed code is taken as the brackets hold it: pylint's "[C0114(symbol), ]" keeps its blank.
        if (f.code.empty()) f.code = str(m[6]);
    }
    if (f.category.empty() && !f.code.empty()) f.category = f.code.substr(0, 1);

    f.text = trimmedStr(m[7]);
    if (!f.text.empty() && f.category.empty() && f.code.empty()) takePriority(f);

    f.rule = trimmedStr(m[10]);
    f.rest = trimmedStr(m[11]);
    const bool letterCategory = f.category.size() == 1;
    if (!f.rule.empty()) {
        if (f.rule.size() >= 8 && boost::algorithm::iends_with(f.rule, "proj")) {
            // MSBuild names the project in the trailing bracket; the code is the rule.
            f.rest = "[" + f.rule + "]";
            f.rule = f.code;
        } else if (f.rest.empty() && letterCategory &&
                   std::all_of(f.rule.begin(), f.rule.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '/'; })) {
            f.text += " [" + f.rule + "]";
            f.rule.clear();
        } else if (f.text.empty() && letterCategory && f.rule == "Correctable") {
            f.rule.clear();
            f.text = f.rest;
            f.rest.clear();
        } else if (!f.code.empty()) {
            f.text += " [" + f.rule + "]";
            f.rule = f.code;
        }
    } else {
        f.rule = f.code;
    }

    if (!f.rest.empty()) {
        const std::size_t open = f.rest.rfind('[');
        if (f.rest.size() >= 10 && boost::algorithm::iends_with(f.rest, "proj]") && open != std::string::npos) {
            const std::string project = f.rest.substr(open + 1, f.rest.size() - open - 2);
            f.rest = std::string(trimmed(std::string_view(f.rest).substr(0, open)));
            if (isBuildToolFile(f.file)) {
                // The message came from a build tool: it belongs to the project.
                f.rest += " [" + f.file + (f.line.empty() ? "" : ":" + f.line) + "]";
                f.file = project;
                f.line.clear();
                f.column.clear();
            }
            f.project_folder = parentFolder(project);
        }
        f.text += " " + f.rest;
    }

    if (letterCategory && f.rule.empty()) {
        const std::size_t stop = f.text.find_first_of(" \t:");
        if (stop != std::string::npos && f.text[stop] == ':') {
            f.rule = f.text.substr(0, stop);
            f.text = std::string(trimmed(std::string_view(f.text).substr(stop + 1)));
        }
    }
}

class BuildLogReader {
public:
    explicit BuildLogReader(IssuePlacement& placement) : placement_(placement) {}

    void readLine(const std::string& line);

private:
    bool followFolders(const std::string& line);
    void place(LogFinding& finding, const Issue& issue);

    IssuePlacement& placement_;
    // Working folders announced by make and MSBuild; the last one is the current folder.
    std::vector<std::string> folders_;
    // Reused for every line: a log has millions of them.
    boost::cmatch match_;
    // Placing asks the file system; a log names the same files over and over.
    std::unordered_map<std::string, reporter::Annotation*> placed_;
};

bool BuildLogReader::followFolders(const std::string& line) {
    boost::cmatch& m = match_;
    const char* begin = line.c_str();
    const char* end = begin + line.size();
    // Most lines are neither; a plain search settles that before any pattern runs.
    if (line.find(" directory ") != std::string::npos && boost::regex_match(begin, end, m, kMakeLine)) {
        if (m[2].first[0] == 'E')
            folders_.push_back(m[3].str());
        else if (!folders_.empty())
            folders_.pop_back();
        return true;
    }
    if (line.find("Project \"") != std::string::npos && boost::regex_match(begin, end, m, kProjectLine)) {
        if (m[2].matched) {
            if (!folders_.empty()) folders_.pop_back();
        } else {
            folders_.push_back(parentFolder(m[4].matched ? m[5].str() : m[3].str()));
        }
        return true;
    }
    return false;
}

void BuildLogReader::readLine(const std::string& line) {
    if (followFolders(line)) return;
    // Every location form has a ":" or a "(".
    if (line.find_first_of(":(") == std::string::npos) return;
    boost::cmatch& m = match_;
    if (!boost::regex_match(line.c_str(), line.c_str() + line.size(), m, kLocationLine)) return;
    LogFinding f;
    f.file = trimmedStr(m[2]);
    f.line = str(m[7]);
    f.column = str(m[9]);
    if (f.line.empty()) {
        f.line = str(m[10]);
        f.column = str(m[13]);
    }
    f.message = trimmedStr(m[14]);
    if (f.file.empty() || f.message.empty()) return;
    if (f.file.size() > kLongestIssueFile) f.file = shortenIssueFile(f.file);
    readMessage(f, m);

    const bool located = !f.line.empty() && f.file.find_first_of(" \t") == std::string::npos;
    if (!located && f.category.size() < 2) return;
    for (const auto& [letter, word] : kLetterCategories)
        if (f.category == letter) f.category = word;
    if (f.category.empty()) f.category = "warning";
    f.category = upperCase(f.category);
    const std::optional<AnnotationLevel> level = levelOfWord(kCategoryLevels, f.category);

    f.text = findingText(f.text);
    if (!level) return;
    place(f, Issue{*level, f.line, f.column, f.category, f.rule, f.text});
}

void BuildLogReader::place(LogFinding& f, const Issue& issue) {
    std::string folder = f.project_folder;
    if (folder.empty() && !folders_.empty()) folder = folders_.back();
    IssuePath where;
    const boost::filesystem::path file(f.file);
    if (folder.empty()) {
        where = splitIssuePath(f.file);
    } else if (!file.is_absolute()) {
        where = splitIssuePath((boost::filesystem::path(folder) / file).lexically_normal().string());
    } else if (f.file.starts_with(folder) && !boost::algorithm::iequals(file.extension().string(), ".targets") &&
               !boost::algorithm::icontains(f.file, "Windows Kits") &&
               !boost::algorithm::icontains(f.file, "Microsoft Visual Studio") &&
               f.text.find(" (compiling source file ") == std::string::npos) {
        where = splitIssuePath(f.file);
    } else {
        where = {folder, makeRelativePath(folder, f.file)};
    }
    std::string key = where.folder;
    key += '\0';
    key += where.file_name;
    reporter::Annotation*& annotation = placed_[key];
    if (!annotation) annotation = &placement_.fileIn(where.folder, where.file_name);
    IssuePlacement::add(*annotation, issue);
}

// The log's lines without their line feeds, read in blocks so a line of any length costs no
// more memory than the limit.
class LogLines {
public:
    explicit LogLines(std::istream& in) : in_(in), buffer_(1 << 16) {}

    // False at the end of the log. A line past the limit comes back empty with `overlong` set.
    bool next(std::string& line, bool& overlong) {
        line.clear();
        overlong = false;
        bool any = false;
        for (;;) {
            if (begin_ == end_ && !fill()) return any;
            any = true;
            const char* start = buffer_.data() + begin_;
            const char* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
            const std::size_t length = feed ? static_cast<std::size_t>(feed - start) : end_ - begin_;
            if (!overlong) {
                if (line.size() + length > kLongestLogLine) {
                    overlong = true;
                    line.clear();
                    line.shrink_to_fit();
                } else {
                    line.append(start, length);
                }
            }
            begin_ += length + (feed ? 1 : 0);
            if (feed) return true;
        }
    }

private:
    bool fill() {
        if (!in_) return false;
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        begin_ = 0;
        end_ = static_cast<std::size_t>(in_.gcount());
        return end_ > 0;
    }

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace

void readBuildLog(std::istream& in, IssuePlacement& placement, const std::string& path) {
    BuildLogReader reader(placement);
    skipByteOrderMark(in);
    LogLines lines(in);
    std::string line;
    bool overlong = false;
    for (std::size_t number = 1; lines.next(line, overlong); ++number) {
        if (overlong) {
            std::cout << "Warning: line " << number << " of \"" << path << "\" is longer than 1 MiB and is passed over."
                      << std::endl;
            continue;
        }
        const std::string_view text = trimmed(line);
        if (text.empty()) continue;
        reader.readLine(std::string(text));
    }
}

}  // namespace zol
