// The canned answers every end-to-end push to the fake server starts from.
#include "support/space_server.h"

namespace vxtest {

SpaceServer::SpaceServer() {
    on("GET", "/api/projects/proj/spaces/team", Answer::json(200, R"({"id":12})"));
    on("PUT", "/api/files", Answer::json(201, R"({"id":4711})"));
    on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99})"));
}

std::string SpaceServer::spaceUrl() const {
    return "http://" + kServerLogin + "127.0.0.1:" + std::to_string(port()) + "/proj/team";
}

}  // namespace vxtest
