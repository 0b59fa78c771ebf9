// Looks for a secret in everything a run of the client left behind.
#include "support/secret_search.h"

#include "convert/reporter/reporter_reader.h"
#include "support/report_tree.h"
#include "xml/xml_context.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace vxtest {
namespace {

// Gathers six bits per character and emits a byte as soon as eight are waiting. Characters outside
// the alphabet, '=' among them, are skipped, and fewer than eight bits left at the end are
// dropped. For "TWE=" the values 19, 22 and 4 give 77 ('M') after the second character and 97
// ('a') after the third.
std::string decodedBase64(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const std::size_t value = kAlphabet.find(c);
        if (value == std::string::npos) continue;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            // The low `count` bits wait for the next byte; the mask cuts off bits already used, so
            // `bits` never needs clearing.
            decoded += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return decoded;
}

// A reporter XML document as the text of its tree, contents unpacked; empty for other texts.
std::string reporterTreeText(const std::string& text) {
    // A cheap test first, so that other texts are not parsed.
    if (text.find("<reporter") == std::string::npos) return {};
    try {
        zol::XmlContext context("secret-search.xml", "", "");
        const zol::XmlElement& root = context.loadText(text);
        if (root.name() != "reporter") return {};
        zol::ElementScope scope(context, root);
        zol::reporter::Suite suite("report");
        zol::readReporterDocument(context, suite);
        return reportTree(suite);
    } catch (const std::exception&) {
        // A text that does not parse has no tree to search; `holds` has searched its raw form by
        // then.
        return {};
    }
}

bool isBase64Character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
}

// Each run of Base64 characters of the text decoded on its own, the runs joined by line breaks.
std::string decodedBase64Runs(const std::string& text) {
    // Decoding must start afresh at each run, since the letters of ordinary words are Base64
    // characters too. In "Basic dTpw" the word "Basic" takes 30 bits, which is no whole number of
    // bytes, so decoding straight on would shift "dTpw" and lose its "u:p".
    std::string decoded;
    for (std::size_t at = 0; at < text.size();) {
        if (!isBase64Character(text[at])) {
            ++at;
            continue;
        }
        const std::size_t begin = at;
        while (at < text.size() && isBase64Character(text[at])) ++at;
        decoded += decodedBase64(text.substr(begin, at - begin)) + "\n";
    }
    return decoded;
}

std::string percentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Both hex digits must lie inside the text, so `stoi` gets valid input; a '%' without them
        // is kept as it is. "p%40ss" becomes "p@ss", and a '+' stays a '+'.
        if (text[at] == '%' && at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
            decoded += static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

// Each decoding works on the text as given, not on the other's result. The secret must not be
// empty: `find` would report it in every text.
bool holdsInAnyForm(const std::string& text, const std::string& secret) {
    return text.find(secret) != std::string::npos || percentDecoded(text).find(secret) != std::string::npos ||
           decodedBase64Runs(text).find(secret) != std::string::npos;
}

bool holds(const std::string& text, const std::string& secret) {
    return holdsInAnyForm(text, secret) || holdsInAnyForm(reporterTreeText(text), secret);
}

// Yields an empty text when the file cannot be opened, unlike `readFile`, which throws.
std::string fileText(const fs::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string basicCredentials(const std::string& header) {
    if (header.rfind("Basic ", 0) != 0) return {};
    return decodedBase64(header.substr(6));
}

std::string runningCommandLine(pid_t pid) {
    // The kernel ends each argument with a NUL byte, so the result ends in a blank too. For a
    // process already gone the text is empty.
    std::string words = fileText(fs::path("/proc") / std::to_string(pid) / "cmdline");
    std::replace(words.begin(), words.end(), '\0', ' ');
    return words;
}

std::vector<std::string> placesHoldingSecret(const std::string& secret, const ProgramResult& result,
                                             const FakeServer& server, const std::vector<fs::path>& folders,
                                             const std::string& commandLine) {
    std::vector<std::string> places;
    if (holds(commandLine, secret)) places.push_back("command line");
    if (holds(result.out, secret)) places.push_back("stdout");
    if (holds(result.err, secret)) places.push_back("stderr");
    for (const RecordedRequest& request : server.requests()) {
        const std::string name = request.method + " " + request.target;
        // Target and path share one entry and are not tried as reporter XML.
        if (holdsInAnyForm(request.target, secret) || holdsInAnyForm(request.path, secret))
            places.push_back(name + " target");
        for (const auto& [header, value] : request.headers)
            if (holds(value, secret)) places.push_back(name + " header " + header);
        if (holds(request.body, secret)) places.push_back(name + " body");
    }
    for (const fs::path& folder : folders) {
        // A folder the run never made holds no files; without this test the iterator would throw.
        if (!fs::is_directory(folder)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (fs::is_regular_file(entry.path()) && holds(fileText(entry.path()), secret))
                places.push_back("file " + entry.path().string());
    }
    return places;
}

void expectSecretNowhere(const std::string& secret, const ProgramResult& result, const FakeServer& server,
                         const std::vector<fs::path>& folders, const std::string& commandLine) {
    const std::vector<std::string> places = placesHoldingSecret(secret, result, server, folders, commandLine);
    std::string list;
    for (const std::string& place : places) list += "\n  " + place;
    // A failure here is not fatal, so a test can go on to look for another secret.
    EXPECT_TRUE(places.empty()) << "\"" << secret << "\" found in:" << list;
}

}  // namespace vxtest
