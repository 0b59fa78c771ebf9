// The connection of one command to one space on the results server.
#pragma once

#include "config/url.h"

#include <memory>
#include <string>
#include <vector>

namespace zol {

class Config;
class Messages;
class Server;

// Made from the command line's URL resolved against the configured default. For http and https
// it holds the Server and the space's JSON; a file: URL, and any URL with --dry, has no server
// and sends nothing.
class SpaceSession {
public:
    // Warnings of the connection (a .netrc that cannot be read) go to `messages` when given.
    SpaceSession(Config& configuration, const std::string& urlText, bool dry, Messages* messages = nullptr);
    ~SpaceSession();
    SpaceSession(const SpaceSession&) = delete;
    SpaceSession& operator=(const SpaceSession&) = delete;

    // Checks the URL, finds the credentials, makes the Server and looks the space up.
    void connect();

    // Refuses an http(s) URL without a host, or any other non-file URL, before anything is sent:
    // without a host the transport would read the path as one and send the credentials there.
    static void requireServer(const Url& url);

    // The URL's first segment, and the segments after it.
    std::string project() const;
    std::string space() const { return url.spacePath(); }
    bool isFile() const { return url.scheme == "file"; }

    Config* configuration;
    Url url;
    bool dry;
    Messages* messages;
    std::unique_ptr<Server> server;
    std::string spaceJson;
};

}  // namespace zol
