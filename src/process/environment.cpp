// Many environment variables set in one pass.
#include "process/environment.h"

#include <deque>
#include <string_view>
#include <unordered_map>

extern char** environ;

namespace zol {

void setEnvironmentVariables(const std::vector<std::pair<std::string, std::string>>& variables) {
    if (variables.empty()) return;
    // The environment may be read until the process ends, so what it points to is never freed;
    // kept here, it is still reachable after a later setenv() has copied the list.
    static auto& texts = *new std::deque<std::string>;
    static auto& lists = *new std::deque<std::vector<char*>>;

    std::vector<char*>& list = lists.emplace_back();
    std::unordered_map<std::string_view, std::size_t> places;  // the first entry of each name
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (const auto equals = text.find('='); equals != std::string_view::npos)
            places.emplace(text.substr(0, equals), list.size());
        list.push_back(*entry);
    }
    for (const auto& [name, value] : variables) {
        char* text = texts.emplace_back(name + "=" + value).data();
        const auto [place, added] = places.emplace(std::string_view(text, name.size()), list.size());
        if (added) list.push_back(text);
        else list[place->second] = text;
    }
    list.push_back(nullptr);
    environ = list.data();
}

}  // namespace zol
