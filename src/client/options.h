// The command line: option tables, parsing, NAME=VALUE arguments and the help and version texts.
#pragma once

#include "system/product.h"

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace zol {

struct OptionTables {
    OptionTables();

    boost::program_options::options_description generic;
    boost::program_options::options_description push;
    boost::program_options::options_description run;
    boost::program_options::options_description common;
    boost::program_options::options_description hidden;
    boost::program_options::options_description commands;  // only printed
};

// Parses every option of every table; positional words go to "nameless". Option errors are
// raised as the option library's exceptions.
boost::program_options::variables_map parseCommandLine(int argc, const char* const argv[], const OptionTables& tables);

// Removes every NAME=VALUE word (a letter or '_', then at least one letter, digit or '_') and
// sets it as an environment variable.
void applyNameValueArguments(std::vector<std::string>& words);

void printVersion(std::ostream& out);
// The help for a topic ("" for the general help): "config", "push", "publish", "run".
void printHelp(std::ostream& out, const OptionTables& tables, const std::string& topic);

}  // namespace zol
