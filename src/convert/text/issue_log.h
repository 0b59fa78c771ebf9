// The build-log and lint parser: compiler, build-tool and lint output read line by line into
// static-analysis findings, placed by source folder and file.
//
// It knows the colon location form (file:line:col:) and the parenthesis form of Microsoft's
// tools (file(line,col):), follows the working folder through make's and MSBuild's folder
// lines, and turns the many ways tools write a severity into a category and a level.
#pragma once

#include "convert/analysis/placement.h"

#include <cstddef>
#include <istream>
#include <string>

namespace zol {

// Lines longer than this are passed over with a warning: no tool writes a finding that long,
// and a log must not make the client hold an unbounded line.
constexpr std::size_t kLongestLogLine = std::size_t(1) << 20;

// Reads the log to its end (or to a read error) and files every finding it names through
// `placement`. `path` names the log in warnings. Lines that name no finding are skipped.
void readBuildLog(std::istream& in, IssuePlacement& placement, const std::string& path);

}  // namespace zol
