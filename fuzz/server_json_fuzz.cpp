// Answer bodies through the JSON member reading, and fuzzed texts through a result-set body
// and back: every text the client sends must come back as it was (as UTF-8).
#include "fuzz_support.h"

#include "credentials/run_secrets.h"
#include "server/server_json.h"
#include "system/text.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(zol::fuzz::bytesOf(data, size));
    for (const char* key : {"id", "message", "name", "url", "file_id", "uploadUrl", ""})
        (void)zol::jsonField(body, key);
    (void)zol::errorMessage(body, "application/json; charset=utf-8");

    // No spelling of a secret shows in an answer as it is shown: neither as it is nor in a
    // member that JSON's escapes spell it in; one that is not UTF-8 neither as given nor in the
    // repaired form the client sends it in.
    static const bool remembered =
        (zol::rememberRunSecret("Fz7Secret/Q\n"), zol::rememberRunSecret("Fz7L\xe9" "tin1"), true);
    (void)remembered;
    const std::string shown = zol::errorMessage(body, "text/plain");
    for (const char* secret : {"Fz7Secret/Q", "Fz7L\xe9" "tin1", "Fz7L\xc3\xa9" "tin1"})
        if (shown.find(secret) != std::string::npos) zol::fuzz::fail("the shown answer holds the secret", shown);
    for (const char* key : {"error", "message", ""})
        if (zol::jsonField(shown, key).find("Fz7Secret/Q") != std::string::npos)
            zol::fuzz::fail("a member of the shown answer spells the secret", shown);

    std::string_view rest = body;
    const std::string name(zol::fuzz::splitHead(rest));
    const std::string description(zol::fuzz::splitHead(rest));
    zol::ResultSetFacts facts;
    facts.commitId = std::string(zol::fuzz::splitHead(rest));
    facts.buildUrl = std::string(rest);
    facts.buildStart = static_cast<std::int64_t>(size) * 1000003;
    zol::ResultSetData set{description, name};
    const std::string json = zol::resultSetJson(&name, description, facts, set, size % 2 == 0);
    if (zol::jsonField(json, "name") != zol::toUtf8(name)) zol::fuzz::fail("the name does not come back", json);
    if (zol::jsonField(json, "description") != zol::toUtf8(description))
        zol::fuzz::fail("the description does not come back", json);
    if (zol::jsonField(json, "build_url") != zol::toUtf8(facts.buildUrl)) zol::fuzz::fail("the build URL does not come back", json);
    return 0;
}
