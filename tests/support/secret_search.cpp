// Looks for a secret in everything a run of the client left behind.
#include "support/secret_search.h"

#include "convert/reporter/reporter_reader.h"
#include "support/report_tree.h"
#include "xml/xml_context.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace vxtest {
namespace {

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
            decoded += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return decoded;
}

// A reporter XML document as the text of its tree, contents unpacked; empty for other texts.
std::string reporterTreeText(const std::string& text) {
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
        return {};
    }
}

bool holds(const std::string& text, const std::string& secret) {
    return text.find(secret) != std::string::npos || reporterTreeText(text).find(secret) != std::string::npos;
}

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

std::vector<std::string> placesHoldingSecret(const std::string& secret, const ProgramResult& result,
                                             const FakeServer& server, const std::vector<fs::path>& folders) {
    std::vector<std::string> places;
    if (holds(result.out, secret)) places.push_back("stdout");
    if (holds(result.err, secret)) places.push_back("stderr");
    for (const RecordedRequest& request : server.requests()) {
        const std::string name = request.method + " " + request.target;
        if (request.target.find(secret) != std::string::npos || request.path.find(secret) != std::string::npos)
            places.push_back(name + " target");
        for (const auto& [header, value] : request.headers) {
            const std::string shown = value + " " + basicCredentials(value);
            if (shown.find(secret) != std::string::npos) places.push_back(name + " header " + header);
        }
        if (holds(request.body, secret)) places.push_back(name + " body");
    }
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (fs::is_regular_file(entry.path()) && holds(fileText(entry.path()), secret))
                places.push_back("file " + entry.path().string());
    }
    return places;
}

void expectSecretNowhere(const std::string& secret, const ProgramResult& result, const FakeServer& server,
                         const std::vector<fs::path>& folders) {
    const std::vector<std::string> places = placesHoldingSecret(secret, result, server, folders);
    std::string list;
    for (const std::string& place : places) list += "\n  " + place;
    EXPECT_TRUE(places.empty()) << "\"" << secret << "\" found in:" << list;
}

}  // namespace vxtest
