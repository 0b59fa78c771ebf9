// Stand-in for the push command until it is built: every push fails clearly.
#include "client/commands.h"

#include "system/error.h"

namespace zol {

void pushCommand(Config&, const std::string&, const boost::program_options::variables_map&,
                 const std::vector<std::string>&) {
    throw ErrorBase("The push command is not available in this build.");
}

}  // namespace zol
