// Name, path and failure rules shared by the format readers.
#include "convert/reading.h"

#include "convert/source_path.h"
#include "credentials/url_credentials.h"
#include "report/file_info.h"
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cstdio>

namespace zol {

namespace fs = boost::filesystem;

void startWithSuite(reporter::Case& testCase) {
    // A case without a suite, or whose suite has no start time, keeps the start time it already
    // has.
    if (const reporter::Suite* suite = testCase.suite(); suite && !suite->start_time.empty())
        testCase.start_time = suite->start_time;
}

void recordOrigin(reporter::Suite& suite, const std::string& path, const std::string& metadata) {
    suite.custom_data["__VX_origin"] = maskUrlCredentials(path);
    if (!metadata.empty()) suite.custom_data["__VX_metadata"] = maskUrlCredentials(metadata);
}

void setContentCustomData(reporter::ReportObject& object, const std::string& key, std::string value) {
    if (key.starts_with("__VX_")) return;
    object.custom_data[key] = std::move(value);
}

LocalFile attachLocalFile(reporter::Annotation& annotation, const std::string& path) {
    boost::system::error_code error;
    // This overload reports a failure through the status instead of throwing. exists() is false
    // for an error status too, so a path that cannot be examined also counts as missing. Links are
    // followed, so a link to a regular file is attached.
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return LocalFile::missing;
    if (!fs::is_regular_file(status)) {
        annotation.level = reporter::AnnotationLevel::warn;
        annotation.description = "The specified path is not a regular file: \"" + path + "\"";
        return LocalFile::not_regular;
    }
    reporter::FileInfo info;
    info.file = path;
    annotation.setFile(info);
    return LocalFile::attached;
}

bool isFailureWord(std::string_view word) { return word == "failure" || word == "warning" || word == "error"; }

std::string numberedName(int number, const std::string& word) {
    // snprintf cuts the text to fit and always ends it with a zero, so a long word is shortened,
    // not overrun: with a two-digit number 43 characters of it remain. 7 and "error" give "07.
    // error".
    char name[48];
    std::snprintf(name, sizeof name, "%02d. %s", number, word.c_str());
    return name;
}

reporter::Annotation& addFailureAnnotation(reporter::Case& testCase, int number, const std::string& word,
                                           bool isError) {
    testCase.setStatus(isError ? reporter::CaseStatus::errored : reporter::CaseStatus::failed);
    reporter::Annotation& annotation = *testCase.annotations.add(numberedName(number, word), false);
    annotation.level = isError ? reporter::AnnotationLevel::fatal : reporter::AnnotationLevel::error;
    return annotation;
}

std::string pathStem(const std::string& path) {
    const std::string name = lastPathComponent(path);
    // Only the last extension goes: "out/report.tar.xml" gives "report.tar". A name whose only dot
    // comes first, such as ".config", gives an empty stem.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string folderBelowRoot(const std::string& sourceRoot, const std::string& file) {
    // The file name is dropped first, so a file directly in the root and one in a subfolder go
    // through the same rule as pathBelowRoot.
    return pathBelowRoot(sourceRoot, fs::path(file).parent_path().string());
}

std::string pathBelowRoot(const std::string& sourceRoot, const std::string& folder) {
    std::string relative = makeRelativePath(sourceRoot, folder);
    // The slash in "../" matters: a folder inside the root called "..data" also starts with two
    // dots and must not be taken for one outside it.
    if (relative == ".." || relative.starts_with("../")) return {};
    return relative;
}

}  // namespace zol
