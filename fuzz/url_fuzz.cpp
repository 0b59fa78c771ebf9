// URL texts through the URL parser: the first line is the text, the second its base URL.
#include "fuzz_support.h"

#include "config/url.h"
#include "system/url_credentials.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = zol::fuzz::bytesOf(data, size);
    const std::string text(zol::fuzz::splitHead(rest));
    const std::string base(zol::fuzz::splitHead(rest));

    const zol::Url url(text, base);
    (void)url.isHttp();
    (void)url.localPath();
    (void)url.spacePath();
    const std::string shown = url.toString(false);
    (void)url.toString(true);
    (void)url.base(true);

    // A password never shows where credentials are left out or masked.
    if (!url.password.empty() && url.password.size() > 3) {
        if (url.base(false).find(url.user + ":" + url.password + "@") != std::string::npos)
            zol::fuzz::fail("the base without credentials holds the password", shown);
    }
    const std::string masked = zol::maskUrlCredentials(text);
    if (masked.size() > text.size() + 8 * (text.size() / 3 + 1))
        zol::fuzz::fail("masking grew the text beyond its occurrences", masked);
    return 0;
}
