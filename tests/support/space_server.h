// A fake results server ready for one push to the space "proj/team": it answers the space
// lookup, the file upload and the creation of the result set.
#pragma once

#include "support/fake_server.h"

#include <string>

namespace vxtest {

class SpaceServer : public FakeServer {
public:
    SpaceServer();
    // The push target naming the space on this server, with credentials.
    std::string spaceUrl() const;
};

}  // namespace vxtest
