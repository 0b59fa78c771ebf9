// Resolving the push URL, choosing credentials and looking the space up.
#include "client/space_session.h"

#include "client/credentials.h"
#include "client/options.h"
#include "client/server.h"
#include "config/config.h"
#include "system/error.h"

#include <optional>
#include <stdexcept>

namespace zol {

// Ties one push to one space on the server. The constructor parses the URL, with the configured
// "url" as its fallback argument, and connect() then picks credentials and fetches the space's
// JSON. The configuration and the options are kept as pointers, so both must outlive the session.
// After a file: URL or a dry run the object exists with no server, so check for one before sending
// requests.
SpaceSession::SpaceSession(Config& configuration, const std::string& urlText,
                           const boost::program_options::variables_map& options)
    : configuration(&configuration), url(urlText, configuration.get("url")), options(&options) {
    connect();
}

// Defined where Server is a complete type, which destroying the owned server requires.
SpaceSession::~SpaceSession() = default;

std::string SpaceSession::project() const { return url.segments.empty() ? std::string() : url.segments.front(); }

// Being present is not enough for a bool option: Boost counts a defaulted one as present, so a
// switch left at false has count 1 and must still give false.
bool SpaceSession::flag(const char* name) const {
    if (!options->count(name)) return false;
    const auto& value = (*options)[name].value();
    // A switch may be declared as a plain option or as a bool value.
    if (value.type() == typeid(bool)) return boost::any_cast<bool>(value);
    return true;
}

std::string SpaceSession::text(const char* name) const {
    if (!options->count(name)) return {};
    return (*options)[name].as<std::string>();
}

std::vector<std::string> SpaceSession::texts(const char* name) const {
    if (!options->count(name)) return {};
    return (*options)[name].as<std::vector<std::string>>();
}

void SpaceSession::connect() {
    if (!url.isHttp()) {
        if (isFile()) return;
        throw std::runtime_error("Invalid URL specified. See 'vorlandix help'.");
    }
    // A dry run sends no request at all, the space lookup included.
    if (flag("dry")) return;

    std::optional<std::string> ciApiKey;
    if (configuration->has("ci.api")) ciApiKey = configuration->get("ci.api");
    const Credentials credentials = chooseCredentials(url.user, url.password, url.host, ciApiKey);
    server = std::make_unique<Server>(url.base(false), credentials.user, credentials.password, kProductVersion);

    try {
        Server::Query query;
        // The build is named to the server only when the URL's query is exactly "start".
        if (configuration->has("ci.build") && url.query == "start") query["ci_build"] = configuration->get("ci.build");
        spaceJson = server->getJSON(spaceApiPath(*server, project(), space()), query);
        // Thrown inside the try on purpose, so an answer without an id gets the same project and
        // space context as a failed request.
        if (jsonField(spaceJson, "id").empty()) throw ErrorBase("Invalid server response - empty Space ID returned.");
    } catch (const ErrorBase& error) {
        server.reset();
        throw ErrorBase("Unable to access \"%s\" space in \"%s\" project at Vorlandix (%s) with specified credentials. %s",
                        space().c_str(), project().c_str(), url.base(false).c_str(),
                        maskUrlCredentials(error.message().text()).c_str());
    }
}

}  // namespace zol
