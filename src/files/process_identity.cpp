// Process-wide names used by the push and its temporary files.
#include "files/process_identity.h"

#include <unistd.h>

namespace zol {

const std::string& processIdString() {
    static const std::string text = std::to_string(::getpid());
    return text;
}

const std::string& environmentId() {
    static const std::string id = [] {
        char host[256] = {};
        std::string text = processIdString();
        if (::gethostname(host, sizeof host - 1) == 0 && host[0]) text += std::string("@") + host;
        return text;
    }();
    return id;
}

}  // namespace zol
