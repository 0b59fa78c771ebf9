// The custom data of a report object: text values by key, keys in ascending byte order.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace zol::reporter {

// A std::map of texts that is made only when the first entry is added: nearly all of the
// millions of objects of a large report carry no custom data, and then it costs one pointer
// instead of an empty map. Reading an object never makes its map; changing one always does.
class CustomData {
public:
    using Map = std::map<std::string, std::string>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;
    using value_type = Map::value_type;

    CustomData() = default;
    CustomData(std::initializer_list<value_type> entries) { assign(Map(entries)); }
    CustomData(const Map& entries) { assign(entries); }  // NOLINT: takes a plain map's place
    CustomData(const CustomData& other) { assign(other.view()); }
    CustomData(CustomData&&) noexcept = default;
    CustomData& operator=(const CustomData& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    CustomData& operator=(CustomData&&) noexcept = default;
    CustomData& operator=(const Map& entries) {
        assign(entries);
        return *this;
    }

    // The entries as a map (an empty one when there are none).
    const Map& view() const { return map_ ? *map_ : noEntries(); }
    operator const Map&() const { return view(); }  // NOLINT: passes where a map is expected

    std::string& operator[](const std::string& key) { return map()[key]; }
    std::string& operator[](std::string&& key) { return map()[std::move(key)]; }
    const std::string& at(const std::string& key) const { return view().at(key); }
    std::string& at(const std::string& key) { return map().at(key); }
    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) { return map().emplace(std::forward<Args>(args)...); }

    iterator find(const std::string& key) { return map().find(key); }
    const_iterator find(const std::string& key) const { return view().find(key); }
    std::size_t count(const std::string& key) const { return view().count(key); }
    std::size_t erase(const std::string& key) { return map_ ? map_->erase(key) : 0; }
    iterator erase(iterator position) { return map().erase(position); }
    void clear() { map_.reset(); }

    bool empty() const { return !map_ || map_->empty(); }

    iterator begin() { return map().begin(); }
    iterator end() { return map().end(); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }

    friend bool operator==(const CustomData& a, const CustomData& b) { return a.view() == b.view(); }
    friend bool operator==(const CustomData& a, const Map& b) { return a.view() == b; }

private:
    static const Map& noEntries() {
        static const Map kEmpty;
        return kEmpty;
    }
    Map& map() {
        if (!map_) map_ = std::make_unique<Map>();
        return *map_;
    }
    void assign(const Map& entries) {
        if (entries.empty())
            map_.reset();
        else
            map_ = std::make_unique<Map>(entries);
    }

    std::unique_ptr<Map> map_;
};

}  // namespace zol::reporter
