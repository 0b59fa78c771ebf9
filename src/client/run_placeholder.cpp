// Stand-in for the run command until it is built: every run fails clearly.
#include "client/commands.h"

#include "system/error.h"

namespace zol {

void runCommand(Config&, const std::string&, const boost::program_options::variables_map&, const std::string&,
                const std::string&, std::uint32_t) {
    throw ErrorBase("The run command is not available in this build.");
}

}  // namespace zol
