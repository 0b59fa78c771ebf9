// Reading build logs in the tests: a log text parsed into a fresh "Static Analysis" suite, and
// its findings as "folder | file | line,column,letter,rule,[CATEGORY] text" rows.
#pragma once

#include "convert/analysis/placement.h"
#include "convert/text/issue_log.h"
#include "report/suite.h"

#include <sstream>
#include <string>
#include <vector>

namespace vxtest {

inline std::vector<std::string> issueRows(const zol::reporter::Suite& analysis) {
    std::vector<std::string> rows;
    for (const auto& [folderName, folders] : analysis.cases)
        for (const zol::reporter::Case* folder : folders)
            for (const auto& [fileName, files] : folder->annotations)
                for (const zol::reporter::Annotation* file : files)
                    for (const auto& [label, comments] : file->comments)
                        for (const zol::reporter::Comment* comment : comments)
                            rows.push_back(folder->name + " | " + file->name + " | " + comment->description);
    return rows;
}

// The rows a log text gives with the base path `base`.
inline std::vector<std::string> logRows(const std::string& log, const std::string& base = "") {
    zol::reporter::Suite temporary("report");
    zol::IssuePlacement placement(temporary, "/w/build.log", base);
    std::istringstream in(log);
    zol::readBuildLog(in, placement, "/w/build.log");
    return issueRows(placement.suite());
}

}  // namespace vxtest
