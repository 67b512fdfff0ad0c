#pragma once
// A slot array with a stack of free slot numbers. Each element records its own slot (where is up
// to the subclass), so removal is constant time and needs no search.
//
// - Slots are handed out 0, 1, 2, ... at first; freed slots are reused last-freed first.
// - A full container doubles its capacity (framework info "{0} Expand, Now Capacity : {1}") and
//   never shrinks.
// - Enumeration walks slot numbers upward over the container's current array, skipping empty slots:
//   an element removed before the cursor reaches it is not visited, one added into a later slot is,
//   and growth during the walk is safe. The enumerator holds the element it stands on.
// - Removing an element whose recorded slot does not hold it (it belongs to another container, or
//   was removed already) changes nothing and logs a framework warning.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/util/TypeName.h"
#include "framework/log/VorelleFrameworkException.h"
#include "framework/log/VorelleFrameworkLog.h"

namespace Vorelle {

template <class T>
class IIndexContainer;

template <class T>
class IndexEnumerator {
public:
    explicit IndexEnumerator(const IIndexContainer<T>* container) : m_container(container) {}

    bool MoveNext() {
        while (++m_cursor < m_container->SlotCount()) {
            m_current = m_container->SlotAt(m_cursor);
            if (m_current) return true;
        }
        m_cursor = m_container->SlotCount();
        m_current.reset();
        return false;
    }
    const std::shared_ptr<T>& Current() const { return m_current; }
    [[noreturn]] void Reset() { throw VorelleFrameworkException("IndexContainer enumerator cannot be reset."); }

    // Range-for support.
    struct Sentinel {};
    class Iterator {
    public:
        explicit Iterator(IndexEnumerator e) : m_e(std::move(e)) { m_e.MoveNext(); }
        const std::shared_ptr<T>& operator*() const { return m_e.Current(); }
        Iterator& operator++() { m_e.MoveNext(); return *this; }
        bool operator==(Sentinel) const { return !m_e.Current(); }

    private:
        IndexEnumerator m_e;
    };

private:
    const IIndexContainer<T>* m_container;
    int m_cursor = -1;
    std::shared_ptr<T> m_current;
};

template <class T>
class IIndexContainer {
public:
    virtual ~IIndexContainer() = default;
    virtual IndexEnumerator<T> GetEnumerator() const = 0;
    virtual void Add(const std::shared_ptr<T>& obj) = 0;
    virtual void Remove(T* obj) = 0;
    // The current array, read by enumerators at every step.
    virtual int SlotCount() const = 0;
    virtual std::shared_ptr<T> SlotAt(int slot) const = 0;

    typename IndexEnumerator<T>::Iterator begin() const { return typename IndexEnumerator<T>::Iterator(GetEnumerator()); }
    typename IndexEnumerator<T>::Sentinel end() const { return {}; }
};

template <class T>
class IndexContainer : public IIndexContainer<T> {
public:
    explicit IndexContainer(int capacity) : m_curCapacity(capacity < 1 ? 1 : capacity) {
        m_array.resize(static_cast<size_t>(m_curCapacity));
        m_stack.reserve(static_cast<size_t>(m_curCapacity));
        for (int i = m_curCapacity - 1; i >= 0; --i) m_stack.push_back(i);
    }
    ~IndexContainer() override = default;

    IndexEnumerator<T> GetEnumerator() const override { return IndexEnumerator<T>(this); }

    void Add(const std::shared_ptr<T>& obj) override {
        if (!obj) {
            VorelleFrameworkLog::Error("{0} Add: null element ignored", ShortTypeName(typeid(*this)));
            return;
        }
        if (m_stack.empty()) Grow();
        int slot = m_stack.back();
        m_stack.pop_back();
        m_array[static_cast<size_t>(slot)] = obj;
        SetInnerIndex(*obj, slot);
    }

    void Remove(T* obj) override {
        if (!obj) return;
        int slot = GetInnerIndex(*obj);
        if (slot < 0 || slot >= m_curCapacity || m_array[static_cast<size_t>(slot)].get() != obj) {
            VorelleFrameworkLog::Warning("{0} Remove: element is not in this container", ShortTypeName(typeid(*this)));
            return;
        }
        m_array[static_cast<size_t>(slot)].reset();
        m_stack.push_back(slot);
    }

    int SlotCount() const override { return m_curCapacity; }
    std::shared_ptr<T> SlotAt(int slot) const override {
        return (slot >= 0 && slot < m_curCapacity) ? m_array[static_cast<size_t>(slot)] : nullptr;
    }
    int Capacity() const { return m_curCapacity; }
    int FreeCount() const { return static_cast<int>(m_stack.size()); }

protected:
    virtual void SetInnerIndex(T& obj, int index) = 0;
    virtual int GetInnerIndex(const T& obj) const = 0;

private:
    void Grow() {
        const int c = m_curCapacity;
        VorelleFrameworkLog::Info("{0} Expand, Now Capacity : {1}", ShortTypeName(typeid(*this)), 2 * c);
        m_array.resize(static_cast<size_t>(2 * c));
        for (int i = 2 * c - 1; i >= c; --i) m_stack.push_back(i);
        m_curCapacity = 2 * c;
    }

    int m_curCapacity;
    std::vector<std::shared_ptr<T>> m_array;
    std::vector<int> m_stack;
};

}  // namespace Vorelle
