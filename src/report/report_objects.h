// The owning container of report objects: a case-insensitive ordered map from a name to the
// objects of that name, which also keeps the owner's list of children in step.
#pragma once

#include "report/istring.h"
#include "report/object_list.h"
#include "report/report_object.h"


#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zol::reporter {

// T is Suite, Case, Annotation or Comment. Without allowDuplicates (suites and cases) a
// clashing name is numbered "Name (02)", "Name (03)", ...; with it (annotations and
// comments) one key holds every object added under that name, in the order of adding.
// Unnamed objects all live under the empty key and are named "<Class>_<n>".
template <class T, bool allowDuplicates>
class ReportObjects : public std::map<istring, ObjectList<T>> {
public:
    using List = ObjectList<T>;
    using Base = std::map<istring, List>;
    using Entry = typename Base::value_type;

    explicit ReportObjects(ReportObject* owner) : owner(owner) {}
    ~ReportObjects() { clear(); }
    ReportObjects(const ReportObjects&) = delete;
    ReportObjects& operator=(const ReportObjects&) = delete;

    // Adds a new object named `name`, or with `reuse` returns the first existing one of that
    // name (for the empty name: the first unnamed object).
    T* add(std::string_view name, bool reuse = false);
    // Takes over an object made elsewhere, keyed and (for a clashing or empty name) renamed as
    // add would name a new one; its own children come along unchanged.
    T* adopt(std::unique_ptr<T> object);
    // Lets go of every object without deleting it: whoever holds the owner's children list owns
    // them now.
    void releaseAll()
    {
        Base::clear();
        probe_hints_.reset();
    }
    // The entry of that name (key and objects in adding order), or null.
    const Entry* find(std::string_view name) const;
    // The first object of that name, or null.
    T* first(std::string_view name) const;
    // 1 when an entry of that name exists, else 0.
    std::size_t count(std::string_view name) const { return find(name) ? 1 : 0; }
    // Deletes every object stored under that name.
    void remove(std::string_view name);
    // Deletes exactly this object (same-named neighbours stay); false when it is not held here.
    bool removeObject(const T* object);
    // Deletes exactly these objects, with one pass over the owner's children; objects not held
    // here are left alone. Returns how many were deleted.
    std::size_t removeObjects(const std::vector<T*>& objects);
    // Deletes every object; linear in the number of objects and of the owner's children.
    void clear();
    // Number of objects over all entries.
    std::size_t objectCount() const;

    ReportObject* const owner;

private:
    static istring keyOf(std::string_view name) { return toIstring(name.substr(0, name.find('\0'))); }
    // Room for one more element before anything is created, growing geometrically: reserving
    // exactly one more would copy the whole list on every add of a large container.
    template <class Vector>
    static void reserveOneMore(Vector& vector)
    {
        if (vector.size() == vector.capacity())
            vector.reserve(std::max<std::size_t>(1, vector.size() * 2));
    }
    T* place(std::string_view name, bool reuse, std::unique_ptr<T> object);
    istring freeName(std::string_view name);
    // " (NN)": what a clash of the name gets behind it, the number of two digits or more.
    static std::string clashSuffix(unsigned number);
    // Takes the wanted objects out of one entry's list, moving them from `wanted` to `found`.
    static void takeWanted(List& list, std::unordered_set<const T*>& wanted, std::vector<T*>& found);
    // Erases an entry whose list became empty; its key is free again.
    void eraseEntry(typename Base::iterator entry);
    // Deletes objects already taken out of the map, and their places in the owner's children.
    void destroy(const std::vector<T*>& objects);

    // Per clashing name, the lowest number that may still be free: every number from 2 below
    // it is taken. Freeing a numbered key lowers its name's hint to that number, so a clash
    // always gets the lowest free number without probing the taken ones again. Made on the
    // first clash: most containers never see one, and every case holds a container.
    std::unique_ptr<std::map<istring, unsigned>> probe_hints_;
};

template <class T, bool allowDuplicates>
T* ReportObjects<T, allowDuplicates>::add(std::string_view name, bool reuse)
{
    return place(name, reuse, nullptr);
}

template <class T, bool allowDuplicates>
T* ReportObjects<T, allowDuplicates>::adopt(std::unique_ptr<T> object)
{
    const std::string name = std::move(object->name);
    return place(name, false, std::move(object));
}

// Adds `object`, or a new one when it is null, under `name`.
template <class T, bool allowDuplicates>
T* ReportObjects<T, allowDuplicates>::place(std::string_view name, bool reuse, std::unique_ptr<T> object)
{
    name = name.substr(0, name.find('\0'));
    istring key = toIstring(name);
    auto it = this->lower_bound(key);
    const bool exists = it != this->end() && it->first == key;
    if (reuse && exists)
        return it->second.front();
    if (!allowDuplicates && exists && !key.empty()) {
        key = freeName(name);
        it = this->lower_bound(key);
    }

    it = this->try_emplace(it, key);
    List& list = it->second;
    std::string objectName;
    if (key.empty()) {
        objectName = T::kClassName;
        objectName += '_';
        objectName += std::to_string(list.size() + 1);
    } else {
        objectName = fromIstring(key);
    }
    try {
        reserveOneMore(list);
        reserveOneMore(owner->children);
        if (object)
            object->name = std::move(objectName);
        else
            object = std::make_unique<T>(std::move(objectName));
    } catch (...) {
        if (list.empty())
            eraseEntry(it);
        throw;
    }
    object->parent = owner;
    list.push_back(object.get());
    owner->children.push_back(object.get());
    return object.release();
}

template <class T, bool allowDuplicates>
istring ReportObjects<T, allowDuplicates>::freeName(std::string_view name)
{
    if (!probe_hints_)
        probe_hints_ = std::make_unique<std::map<istring, unsigned>>();
    unsigned& hint = (*probe_hints_)[toIstring(name)];
    for (unsigned n = std::max(hint, 2u);; ++n) {
        istring candidate = toIstring(name);
        candidate += clashSuffix(n).c_str();
        if (Base::find(candidate) == this->end()) {
            hint = n + 1;
            return candidate;
        }
    }
}

template <class T, bool allowDuplicates>
auto ReportObjects<T, allowDuplicates>::find(std::string_view name) const -> const Entry*
{
    auto it = Base::find(keyOf(name));
    return it == this->end() ? nullptr : &*it;
}

template <class T, bool allowDuplicates>
T* ReportObjects<T, allowDuplicates>::first(std::string_view name) const
{
    const Entry* entry = find(name);
    return entry ? entry->second.front() : nullptr;
}

template <class T, bool allowDuplicates>
std::string ReportObjects<T, allowDuplicates>::clashSuffix(unsigned number)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " (%02u)", number);
    return suffix;
}

template <class T, bool allowDuplicates>
void ReportObjects<T, allowDuplicates>::eraseEntry(typename Base::iterator entry)
{
    // A freed clash key, "<name> (NN)" exactly as freeName writes it, lowers its name's hint.
    const istring& key = entry->first;
    const auto open = key.rfind(" (");
    unsigned number = 0;
    if (probe_hints_ && open != istring::npos &&
        std::from_chars(key.data() + open + 2, key.data() + key.size(), number).ec == std::errc() &&
        std::string_view(key.data() + open, key.size() - open) == clashSuffix(number)) {
        auto hint = probe_hints_->find(key.substr(0, open));
        if (hint != probe_hints_->end() && number < hint->second)
            hint->second = number;
    }
    this->erase(entry);
}

template <class T, bool allowDuplicates>
void ReportObjects<T, allowDuplicates>::destroy(const std::vector<T*>& objects)
{
    std::vector<ReportObject*>& children = owner->children;
    if (objects.size() == 1) {
        // Searched from the back: an object is mostly removed soon after it was added, so only
        // the siblings added since are passed, and those also move up by one.
        const auto at = std::find(children.rbegin(), children.rend(), objects.front());
        if (at != children.rend())
            children.erase(std::next(at).base());
    } else if (objects.size() > 1 && !children.empty()) {
        // The owner's destructor lets go of its children list first: nothing to detach then.
        std::unordered_set<const ReportObject*> gone(objects.begin(), objects.end());
        std::erase_if(children, [&](const ReportObject* child) { return gone.count(child) != 0; });
    }
    for (T* object : objects)
        delete object;
}

template <class T, bool allowDuplicates>
void ReportObjects<T, allowDuplicates>::remove(std::string_view name)
{
    auto it = Base::find(keyOf(name));
    if (it == this->end())
        return;
    std::vector<T*> objects(it->second.begin(), it->second.end());
    eraseEntry(it);
    destroy(objects);
}

template <class T, bool allowDuplicates>
bool ReportObjects<T, allowDuplicates>::removeObject(const T* object)
{
    return object && removeObjects({const_cast<T*>(object)}) == 1;
}

template <class T, bool allowDuplicates>
void ReportObjects<T, allowDuplicates>::takeWanted(List& list, std::unordered_set<const T*>& wanted,
                                                   std::vector<T*>& found)
{
    if (wanted.size() == 1) {
        // From the back, as the owner's children are searched.
        const T* object = *wanted.begin();
        for (auto at = list.end(); at != list.begin();) {
            if (*--at == object) {
                found.push_back(const_cast<T*>(object));
                wanted.clear();
                list.erase(at);
                return;
            }
        }
        return;
    }
    list.eraseIf([&](T* object) {
        if (wanted.erase(object) == 0)
            return false;
        found.push_back(object);
        return true;
    });
}

template <class T, bool allowDuplicates>
std::size_t ReportObjects<T, allowDuplicates>::removeObjects(const std::vector<T*>& objects)
{
    std::unordered_set<const T*> wanted(objects.begin(), objects.end());
    wanted.erase(nullptr);
    std::vector<T*> found;
    found.reserve(wanted.size());
    auto takeFrom = [&](typename Base::iterator entry) {
        if (entry == this->end() || wanted.empty())
            return;
        takeWanted(entry->second, wanted, found);
        if (entry->second.empty())
            eraseEntry(entry);
    };
    // The key was fixed when the object was added: its name, or the empty key for an unnamed
    // object. Each key is visited once, so a batch costs one pass over the lists it touches.
    std::vector<istring> keys;
    keys.reserve(wanted.size());
    for (const T* object : wanted)
        keys.push_back(keyOf(object->name));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const istring& key : keys)
        takeFrom(Base::find(key));
    takeFrom(Base::find(istring()));
    // A renamed object, or one not held here: every entry is searched once.
    for (auto entry = this->begin(); entry != this->end() && !wanted.empty();) {
        auto next = std::next(entry);
        takeFrom(entry);
        entry = next;
    }
    if (!found.empty())
        destroy(found);
    return found.size();
}

template <class T, bool allowDuplicates>
void ReportObjects<T, allowDuplicates>::clear()
{
    std::vector<T*> objects;
    objects.reserve(objectCount());
    for (auto& entry : *this)
        objects.insert(objects.end(), entry.second.begin(), entry.second.end());
    Base::clear();
    probe_hints_.reset();
    destroy(objects);
}

template <class T, bool allowDuplicates>
std::size_t ReportObjects<T, allowDuplicates>::objectCount() const
{
    std::size_t n = 0;
    for (const auto& entry : *this)
        n += entry.second.size();
    return n;
}

}  // namespace zol::reporter
