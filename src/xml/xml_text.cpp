// Conversions between the XML library's 16-bit characters and UTF-8, always through the
// library's UTF-8 transcoder (never through the locale's code page).
#include "xml/xml_text.h"

#include "system/text.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <mutex>
#include <stdexcept>

namespace zol {
namespace {

bool isHighSurrogate(XMLCh c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(XMLCh c) { return c >= 0xDC00 && c <= 0xDFFF; }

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

// The library's UTF-8 transcoder, made once; the library is never terminated, so it stays
// valid for the life of the process.
xercesc::XMLTranscoder& utf8Transcoder() {
    static xercesc::XMLTranscoder* transcoder = [] {
        initializeXmlPlatform();
        xercesc::XMLTransService::Codes result;
        xercesc::XMLTranscoder* made = xercesc::XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
            xercesc::XMLRecognizer::UTF_8, result, 16 * 1024);
        if (made == nullptr) throw std::runtime_error("No UTF-8 transcoder in the XML library");
        return made;
    }();
    return *transcoder;
}

std::size_t transcode(const XMLCh* text, std::size_t length, char* out) {
    XMLSize_t eaten = 0;
    const XMLSize_t written = utf8Transcoder().transcodeTo(
        text, length, reinterpret_cast<XMLByte*>(out), 3 * length, eaten,
        xercesc::XMLTranscoder::UnRep_RepChar);
    if (eaten != length) throw std::runtime_error("Incomplete UTF-8 transcoding");
    return written;
}

}  // namespace

void initializeXmlPlatform() {
    static std::once_flag once;
    std::call_once(once, [] { xercesc::XMLPlatformUtils::Initialize("en_US"); });
}

std::size_t encodeUtf8(const XMLCh* text, std::size_t length, char* out) {
    if (length == 0) return 0;
    for (std::size_t i = 0; i < length; ++i) {
        if ((text[i] & 0xF800) == 0xD800) {  // a surrogate: make lone ones blanks on a copy
            std::vector<XMLCh> copy(text, text + length);
            blankLoneSurrogates(copy.data(), length);
            return transcode(copy.data(), length, out);
        }
    }
    return transcode(text, length, out);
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

}  // namespace zol
