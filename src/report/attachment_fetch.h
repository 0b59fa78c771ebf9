// The one way an annotation fetches an http or https attachment.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace zol::reporter {

struct AttachmentAnswer {
    std::int64_t status = 0;   // the HTTP status of the answer
    std::string content_type;  // the answer's content type
};

// GETs the address (no credentials, the transport's default user agent, no time limit beyond
// the transport's own) and writes the answer body to `body` as it arrives, whatever the
// status. Throws zol::ErrorBase when the transfer fails.
AttachmentAnswer fetchAttachment(const std::string& url, std::ostream& body);

}  // namespace zol::reporter
