// Conversions between the XML library's 16-bit characters and UTF-8, always as UTF-8 (never
// through the locale's code page).
#include "xml/xml_text.h"

#include "system/text.h"

#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <memory>
#include <mutex>

namespace zol {
namespace {

// The XML 1.0 character test for one 16-bit unit; surrogates are judged as pairs elsewhere.
bool isXmlUnit(XMLCh c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD);
}

// Replaces every surrogate that is not part of a pair by a blank.
void blankLoneSurrogates(XMLCh* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < length && isLowSurrogate(text[i + 1])) {
            ++i;
        } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
            text[i] = u' ';
        }
    }
}

}  // namespace

void initializeXmlPlatform() {
    static std::once_flag once;
    std::call_once(once, [] { xercesc::XMLPlatformUtils::Initialize("en_US"); });
}

// Written out here rather than through the library's transcoder: it runs on every character
// of every report read, where the library's per-character loop cost more than the parsing.
std::size_t encodeUtf8(const XMLCh* text, std::size_t length, char* out) {
    char* o = out;
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (isHighSurrogate(text[i]) && i + 1 < length && isLowSurrogate(text[i + 1])) {
            const char32_t code = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            *o++ = static_cast<char>(0xF0 | (code >> 18));
            *o++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (code & 0x3F));
        } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
            *o++ = ' ';
        } else {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return static_cast<std::size_t>(o - out);
}

std::string xmlToUtf8(const XMLCh* text, std::size_t length) {
    std::string out(3 * length, '\0');
    out.resize(encodeUtf8(text, length, out.data()));
    return out;
}

std::string xmlToUtf8(const XMLCh* text) {
    return text ? xmlToUtf8(text, xercesc::XMLString::stringLen(text)) : std::string();
}

std::vector<char> transcodeToChars(const XMLCh* text) {
    const std::string utf8 = xmlToUtf8(text);
    std::vector<char> out(utf8.begin(), utf8.end());
    out.push_back('\0');
    return out;
}

std::vector<XMLCh> toXmlChars(const char* text) {
    const std::string utf8 = toUtf8(text);
    if (utf8.empty()) return {0};
    initializeXmlPlatform();
    xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(),
                                   "UTF-8");
    std::vector<XMLCh> out(wide.str(), wide.str() + wide.length());
    blankLoneSurrogates(out.data(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (isHighSurrogate(out[i])) {
            ++i;  // a pair that survived the step above
        } else if (!isXmlUnit(out[i])) {
            out[i] = u' ';
        }
    }
    out.push_back(0);
    return out;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    initializeXmlPlatform();
    const std::string terminated(text);  // the decoder wants a zero-terminated text
    XMLSize_t length = 0;
    XMLByte* decoded = xercesc::Base64::decode(reinterpret_cast<const XMLByte*>(terminated.c_str()), &length,
                                               xercesc::XMLPlatformUtils::fgMemoryManager,
                                               xercesc::Base64::Conf_RFC2045);
    if (decoded == nullptr) return std::nullopt;
    const std::unique_ptr<XMLByte, void (*)(XMLByte*)> owner(
        decoded, [](XMLByte* p) { xercesc::XMLPlatformUtils::fgMemoryManager->deallocate(p); });
    return std::string(reinterpret_cast<const char*>(decoded), length);
}

}  // namespace zol
