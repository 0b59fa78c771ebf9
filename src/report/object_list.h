// The objects a report container holds under one name, in the order of adding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zol::reporter {

// Nearly every name holds exactly one object, which is kept inline as a plain pointer; only a
// second one makes a vector. A large report holds one list per case, so the list is a single
// word: while there is a vector, the word holds its address with the lowest bit set (objects
// and vectors are aligned, so that bit is zero in any real address) and is never used as an
// object pointer.
template <class T>
class ObjectList {
public:
    using value_type = T*;
    using const_iterator = T* const*;
    using iterator = const_iterator;

    ObjectList() = default;
    ObjectList(std::initializer_list<T*> objects) {
        reserve(objects.size());
        for (T* object : objects) push_back(object);
    }
    ObjectList(const ObjectList& other) {
        if (other.many())
            setMany(new std::vector<T*>(*other.many()));
        else
            word_ = other.word_;
    }
    ObjectList(ObjectList&& other) noexcept : word_(other.word_) { other.word_ = nullptr; }
    ObjectList& operator=(ObjectList other) noexcept {
        std::swap(word_, other.word_);
        return *this;
    }
    ~ObjectList() { delete many(); }

    iterator begin() const { return many() ? many()->data() : &word_; }
    iterator end() const { return many() ? many()->data() + many()->size() : &word_ + (word_ ? 1 : 0); }
    std::size_t size() const { return static_cast<std::size_t>(end() - begin()); }
    bool empty() const { return word_ == nullptr || size() == 0; }
    T* front() const { return *begin(); }
    T* operator[](std::size_t i) const { return begin()[i]; }
    friend bool operator==(const ObjectList& a, const ObjectList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    // Room for `count` objects, so adding up to that many never throws.
    void reserve(std::size_t count) {
        if (count <= 1) return;
        if (std::vector<T*>* list = many()) {
            list->reserve(count);
            return;
        }
        auto* list = new std::vector<T*>();
        try {
            list->reserve(count);
            if (word_) list->push_back(word_);
        } catch (...) {
            delete list;
            throw;
        }
        setMany(list);
    }
    std::size_t capacity() const { return many() ? many()->capacity() : 1; }

    void push_back(T* object) {
        if (!many() && !word_) {
            word_ = object;
            return;
        }
        reserve(size() + 1);
        many()->push_back(object);
    }
    iterator erase(iterator position) {
        const auto index = static_cast<std::size_t>(position - begin());
        if (std::vector<T*>* list = many()) {
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
            return begin() + index;
        }
        word_ = nullptr;
        return end();
    }
    // Erases every object the predicate holds for, keeping the others' order; one pass.
    template <class Predicate>
    void eraseIf(Predicate predicate) {
        if (std::vector<T*>* list = many())
            std::erase_if(*list, predicate);
        else if (word_ && predicate(word_))
            word_ = nullptr;
    }

private:
    std::vector<T*>* many() const {
        const auto bits = reinterpret_cast<std::uintptr_t>(word_);
        return (bits & 1) ? reinterpret_cast<std::vector<T*>*>(bits & ~std::uintptr_t{1}) : nullptr;
    }
    void setMany(std::vector<T*>* list) { word_ = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(list) | 1); }

    T* word_ = nullptr;  // the only object, or the tagged address of the vector
};

}  // namespace zol::reporter
