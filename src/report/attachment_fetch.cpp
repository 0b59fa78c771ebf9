// Fetching web attachments over the client's HTTP transport.
#include "report/attachment_fetch.h"

#include "credentials/url_credentials.h"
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

std::string shownLocation(std::string_view location)
{
    if (location.find("://") == std::string_view::npos)
        return std::string(location);
    return withoutUrlCredentials(location);
}

}  // namespace zol::reporter
