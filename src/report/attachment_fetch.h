// The one way an annotation fetches an http or https attachment.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace zol::reporter {

struct AttachmentAnswer {
    std::int64_t status = 0;   // the HTTP status of the answer
    std::string content_type;  // the answer's content type
};

// GETs the address (only the credentials the address itself holds, the transport's default
// user agent, no time limit beyond the transport's connect and stall limits) and writes the
// answer body to `body` as it arrives; the bodies of redirects are left out. Throws
// zol::ErrorBase when the transfer fails; its text never shows the address's credentials.
AttachmentAnswer fetchAttachment(const std::string& url, std::ostream& body);

// True for the addresses fetchAttachment serves: "http://" and "https://" ones.
bool isWebAddress(std::string_view address);

// Where an attachment comes from, as the report may show it: an address ("scheme://...")
// without its credentials, a local path whole (a file name may hold '@' and ':').
std::string shownLocation(std::string_view location);

}  // namespace zol::reporter
