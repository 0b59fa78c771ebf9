// Fetching web attachments: not available in this build.
#include "report/attachment_fetch.h"

#include "system/error.h"

namespace zol::reporter {

AttachmentAnswer fetchAttachment(const std::string&, std::ostream&)
{
    throw ErrorBase("%s", "Fetching web attachments is not available.");
}

}  // namespace zol::reporter
