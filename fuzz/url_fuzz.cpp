// URL texts through the URL parser: the first line is the text, the second its base URL.
#include "fuzz_support.h"

#include "config/url.h"
#include "credentials/url_credentials.h"

#include <string>

namespace {

// Occurrences of `part` in `text`, overlapping ones included.
std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A credential the parser read from the text shows less often in the masked and the stripped
// text than in the text itself: the copy in the user information is gone from them. (A '*' in
// it could meet the mask's own.) Masking the text as a server address leaves the opening quotes
// and brackets of a word, which a user name may begin with, but never a password; so does
// masking free text, where an address has its scheme.
void expectHidden(const std::string& credential, const std::string& text, bool isPassword, bool withScheme) {
    if (credential.empty() || credential.find('*') != std::string::npos) return;
    const std::size_t given = occurrences(text, credential);
    if (occurrences(zol::maskAddressCredentials(text), credential) >= given)
        zol::fuzz::fail("the masked address shows a credential the parser read", text);
    if (isPassword &&
        occurrences(zol::maskArgumentCredentials(text, zol::WordReading::address), credential) >= given)
        zol::fuzz::fail("the address masked as a word shows a password the parser read", text);
    if (isPassword && withScheme && occurrences(zol::maskUrlCredentials(text), credential) >= given)
        zol::fuzz::fail("the masked text shows a password the parser read", text);
    if (occurrences(zol::withoutUrlCredentials(text), credential) >= given)
        zol::fuzz::fail("the address without credentials still holds one the parser read", text);
}

}  // namespace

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

    // The parser, the masking and the stripping read the same credentials: those the parser
    // takes from the text alone are exactly the user information the one reading finds, and
    // neither the masked nor the stripped text shows them.
    const zol::Url own(text, std::string());
    const std::optional<zol::UserInfo> userInfo = zol::findUserInfo(text);
    if (!own.user.empty() || !own.password.empty()) {
        if (!userInfo || !userInfo->wellFormed)
            zol::fuzz::fail("the parser read credentials where the one reading finds none", text);
        const std::string_view span = std::string_view(text).substr(userInfo->begin, userInfo->end - userInfo->begin);
        const std::string expected = own.user + (span.find(':') == std::string_view::npos ? "" : ":" + own.password);
        if (span != expected) zol::fuzz::fail("the parser's credentials are not the user information found", text);
        expectHidden(own.user, text, false, !userInfo->withoutScheme);
        expectHidden(own.password, text, true, !userInfo->withoutScheme);
    }
    return 0;
}
