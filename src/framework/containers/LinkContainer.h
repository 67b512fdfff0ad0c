#pragma once
// A doubly linked list whose elements record their own node (where is up to the subclass), so
// removal is constant time. Iteration is in insertion order and reads each node's `next` when it
// advances: removing the element just visited does not disturb the walk (a removed node keeps its
// `prev` and `next`), and an element appended during the walk is visited when the walk gets there.
//
// A node knows the list it is linked into; removing an element that is not linked into this list
// (another list's, or removed already) changes nothing and logs a framework warning.
#include <memory>

#include "framework/util/TypeName.h"
#include "framework/log/VorelleFrameworkException.h"
#include "framework/log/VorelleFrameworkLog.h"

namespace Vorelle {

template <class T>
class LinkContainer;

template <class T>
struct LinkNode {
    LinkNode* prev = nullptr;       // not owning: the list owns nodes through `next`
    std::shared_ptr<LinkNode> next;
    std::shared_ptr<T> val;
    const LinkContainer<T>* owner = nullptr;
};

template <class T>
class LinkEnumerator {
public:
    explicit LinkEnumerator(std::shared_ptr<LinkNode<T>> head) : m_head(std::move(head)) {}

    // Follows `next` of the node just visited, read now: a node appended while that node was
    // being visited is seen.
    bool MoveNext() {
        if (!m_begun) {
            m_begun = true;
            m_cur = std::move(m_head);
        } else if (m_cur) {
            m_cur = m_cur->next;
        }
        return m_cur != nullptr;
    }
    const std::shared_ptr<T>& Current() const {
        static const std::shared_ptr<T> none;
        return m_cur ? m_cur->val : none;
    }
    [[noreturn]] void Reset() { throw VorelleFrameworkException("LinkContainer enumerator cannot be reset."); }

    struct Sentinel {};
    class Iterator {
    public:
        explicit Iterator(LinkEnumerator e) : m_e(std::move(e)) { m_done = !m_e.MoveNext(); }
        const std::shared_ptr<T>& operator*() const { return m_e.Current(); }
        Iterator& operator++() { m_done = !m_e.MoveNext(); return *this; }
        bool operator==(Sentinel) const { return m_done; }

    private:
        LinkEnumerator m_e;
        bool m_done = false;
    };

private:
    std::shared_ptr<LinkNode<T>> m_head;
    std::shared_ptr<LinkNode<T>> m_cur;
    bool m_begun = false;
};

template <class T>
class LinkContainer {
public:
    using Node = LinkNode<T>;
    LinkContainer() = default;
    LinkContainer(const LinkContainer&) = delete;
    LinkContainer& operator=(const LinkContainer&) = delete;
    virtual ~LinkContainer() {
        // Unlink front to back so a long list does not free its nodes recursively.
        std::shared_ptr<Node> n = std::move(head);
        while (n) {
            n->owner = nullptr;
            std::shared_ptr<Node> next = n->next;
            if (n.use_count() == 1) n->next.reset();
            n = std::move(next);
        }
    }

    void Add(const std::shared_ptr<T>& obj) {
        if (!obj) return;
        auto node = std::make_shared<Node>();
        node->val = obj;
        node->owner = this;
        SetInnerLinkNode(*obj, node);
        if (!tail) {
            head = node;
            tail = node.get();
        } else {
            node->prev = tail;
            tail->next = node;
            tail = node.get();
        }
    }

    void Remove(T* obj) {
        if (!obj) return;
        std::shared_ptr<Node> node = GetInnerLinkNode(*obj);
        if (!node || node->owner != this) {
            VorelleFrameworkLog::Warning("{0} Remove: element is not in this list", ShortTypeName(typeid(*this)));
            return;
        }
        node->owner = nullptr;
        if (head == node && tail == node.get()) {
            head.reset();
            tail = nullptr;
        } else if (head == node) {
            head = node->next;
            head->prev = nullptr;
        } else if (tail == node.get()) {
            tail = node->prev;
            tail->next.reset();
        } else {
            node->next->prev = node->prev;
            node->prev->next = node->next;
        }
    }

    LinkEnumerator<T> GetEnumerator() const { return LinkEnumerator<T>(head); }
    typename LinkEnumerator<T>::Iterator begin() const { return typename LinkEnumerator<T>::Iterator(GetEnumerator()); }
    typename LinkEnumerator<T>::Sentinel end() const { return {}; }

    bool empty() const { return head == nullptr; }
    const std::shared_ptr<Node>& Head() const { return head; }
    const Node* Tail() const { return tail; }

protected:
    virtual void SetInnerLinkNode(T& obj, const std::shared_ptr<Node>& node) = 0;
    virtual std::shared_ptr<Node> GetInnerLinkNode(const T& obj) const = 0;

private:
    std::shared_ptr<Node> head;
    Node* tail = nullptr;
};

}  // namespace Vorelle
