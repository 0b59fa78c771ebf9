// Resolving the push URL, choosing credentials and looking the space up.
#include "server/space_session.h"

#include "config/config.h"
#include "credentials/run_secrets.h"
#include "server/credentials.h"
#include "server/server.h"
#include "system/error.h"
#include "system/messages.h"
#include "system/product.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace zol {

SpaceSession::SpaceSession(Config& configuration, const std::string& urlText, bool dry, Messages* messages)
    : configuration(&configuration), url(urlText, configuration.get("url")), dry(dry), messages(messages) {
    connect();
}

SpaceSession::~SpaceSession() = default;

std::string SpaceSession::project() const { return url.segments.empty() ? std::string() : url.segments.front(); }

void SpaceSession::requireServer(const Url& url) {
    if (!url.namesServer()) throw std::runtime_error("Invalid URL specified. See 'vorlandix help'.");
}

void SpaceSession::connect() {
    if (isFile()) return;
    requireServer(url);
    // A dry run sends no request at all, the space lookup included.
    if (dry) return;

    std::optional<std::string> ciApiKey;
    if (configuration->has("ci.api")) ciApiKey = configuration->get("ci.api");
    std::vector<std::string> warnings;
    const Credentials credentials = chooseCredentials(url.user, url.password, url.host, ciApiKey, &warnings);
    if (messages)
        for (const std::string& warning : warnings) messages->line("Warning: " + warning);
    // The server, libcurl or a proxy may quote what is sent in a message, in any form it was sent in.
    rememberSentCredentials(credentials);
    server = std::make_unique<Server>(url.base(false), credentials.user, credentials.password, kProductVersion);
    // A name the server cannot be asked about is the user's to mend, not a failure of the lookup.
    const std::string spacePath = spaceApiPath(*server, project(), space());

    try {
        Server::Query query;
        if (configuration->has("ci.build") && url.query == "start") query["ci_build"] = configuration->get("ci.build");
        spaceJson = server->getJSON(spacePath, query);
        if (jsonField(spaceJson, "id").empty()) throw ErrorBase("Invalid server response - empty Space ID returned.");
    } catch (const ErrorBase& error) {
        server.reset();
        throw ErrorBase("Unable to access \"%s\" space in \"%s\" project at Vorlandix (%s) with specified credentials. %s",
                        space().c_str(), project().c_str(), url.base(false).c_str(), error.message().text().c_str());
    }
}

}  // namespace zol
