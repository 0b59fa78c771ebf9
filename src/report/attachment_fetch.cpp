// Fetching web attachments over the client's HTTP transport.
#include "report/attachment_fetch.h"

#include "net/http_client.h"

#include <algorithm>

namespace zol::reporter {

AttachmentAnswer fetchAttachment(const std::string& url, std::ostream& body)
{
    // A transport of its own for each fetch: the default user agent, only the credentials the
    // address itself holds, and the transport's connect and stall limits.
    HTTPClient client(url, "", "", -1);
    AttachmentAnswer answer;
    answer.status = client.get("", {}, answer.content_type, body, -1);
    return answer;
}

bool isWebAddress(std::string_view address)
{
    return address.starts_with("http://") || address.starts_with("https://");
}

std::string addressWithoutCredentials(std::string_view address)
{
    std::string result(address);
    const std::size_t scheme = result.find("://");
    if (scheme == std::string::npos)
        return result;
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(result.find_first_of("/?#", start), result.size());
    const std::size_t at = result.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= start && at < end)
        result.erase(start, at + 1 - start);
    return result;
}

}  // namespace zol::reporter
