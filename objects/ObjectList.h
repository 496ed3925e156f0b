#pragma once
// The stage's object lists. cStageList holds objects by value in insertion order at addresses that
// never move, so other objects may point at them; cLinkList holds non-owning pointers to objects
// stored elsewhere (the per-faction lists).
//
// Removing never frees at once: a removed object is marked gone (its pointer entry nulled) and every
// walk skips it; Sweep frees the storage and runs only where no walk can be in progress (the start
// of a play-step frame and stage set-up). A walk therefore survives the removal of any entry, the
// one it stands on included, and also visits entries appended while it runs, in insertion order.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <unordered_set>
#include <vector>

// T is a game object with an int32_t m_bGone member.
//
// A walk goes by position through an array of the stored elements' addresses, not along the
// storage's links: the next address is known before the element is read, so a walk of a long
// list does not wait on each element in turn. Its end is wherever the array ends when it gets
// there.
template <class T>
class cStageList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() = default;
        T& operator*() const { return *(*m_lpOrder)[m_nIndex]; }
        T* operator->() const { return (*m_lpOrder)[m_nIndex]; }
        iterator& operator++()
        {
            ++m_nIndex;
            SkipGone();
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& other) const
        {
            const bool bEnd = AtEnd(), bOtherEnd = other.AtEnd();
            return bEnd || bOtherEnd ? bEnd == bOtherEnd : m_nIndex == other.m_nIndex;
        }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        friend class cStageList;
        iterator(const std::vector<T*>* lpOrder, size_t nIndex) : m_lpOrder(lpOrder), m_nIndex(nIndex) { SkipGone(); }
        bool AtEnd() const { return m_lpOrder == nullptr || m_nIndex >= m_lpOrder->size(); }
        void SkipGone()
        {
            if (m_lpOrder == nullptr) return;
            const std::vector<T*>& order = *m_lpOrder;
            while (m_nIndex < order.size() && order[m_nIndex]->m_bGone != 0) ++m_nIndex;
        }
        const std::vector<T*>* m_lpOrder = nullptr;
        size_t m_nIndex = 0;
    };

    cStageList() : m_nLayout(NextLayout()) {}
    cStageList(const cStageList&) = delete;
    cStageList& operator=(const cStageList&) = delete;

    iterator begin() { return iterator(&m_Order, 0); }
    // Compares equal to every position past the last stored element.
    iterator end() { return iterator(&m_Order, SIZE_MAX); }

    // A copy of the object at the end; the stored element, whose address stays valid until a Sweep
    // after its removal.
    T& Append(const T& object)
    {
        m_List.push_back(object);
        return Stored(m_List.back());
    }

    // A default-constructed object at the end, for objects that are set up where they are stored.
    T& AppendNew()
    {
        m_List.emplace_back();
        return Stored(m_List.back());
    }

    // Marks the object gone; the caller has unlinked it. The next live position is returned.
    iterator Remove(iterator position)
    {
        if (!position.AtEnd()) MarkGone(*position);
        return ++position;
    }
    // Only an element of this list is marked: a carried item or a hero handed here by mistake
    // leaves the counts as they are. Found by its address, not by a walk: removals come from
    // inside walks of long lists.
    void Remove(T& object)
    {
        if (m_Live.count(&object) != 0) MarkGone(object);
    }

    // Live objects.
    int32_t Count() const { return m_nCount; }
    bool Empty() const { return m_nCount == 0; }
    // Whether the object is a live element of this list.
    bool Holds(const T* lpObject) const { return m_Live.count(lpObject) != 0 && lpObject->m_bGone == 0; }

    // Frees the storage of removed objects. Never call it while a walk of this list may be running.
    void Sweep()
    {
        if (m_nGone == 0) return;
        std::erase_if(m_Order, [](const T* lpObject) { return lpObject->m_bGone != 0; });
        m_List.remove_if([](const T& object) { return object.m_bGone != 0; });
        m_nGone = 0;
        m_nLayout = NextLayout();
    }
    // Frees everything; the caller has dropped every link to and from the objects.
    void Clear()
    {
        m_Order.clear();
        m_List.clear();
        m_Live.clear();
        m_nCount = 0;
        m_nGone = 0;
        m_nLayout = NextLayout();
    }
    // Stored elements including removed ones not yet swept (for tests and teardown).
    size_t StoredCount() const { return m_List.size(); }
    // Changes whenever an element is stored or freed, and is never the same for two lists: an
    // index of the elements' addresses, taken with this value, is current while it is unchanged.
    // Removal alone leaves it (a removed element stays stored, marked gone, until a Sweep).
    uint64_t Layout() const { return m_nLayout; }

private:
    static uint64_t NextLayout()
    {
        static std::atomic<uint64_t> s_nLast{0};
        return ++s_nLast;
    }

    T& Stored(T& object)
    {
        object.m_bGone = 0;
        m_Order.push_back(&object);
        m_Live.insert(&object);
        ++m_nCount;
        m_nLayout = NextLayout();
        return object;
    }

    void MarkGone(T& object)
    {
        if (object.m_bGone != 0) return;
        object.m_bGone = 1;
        m_Live.erase(&object);
        --m_nCount;
        ++m_nGone;
    }

    // The storage: its elements never move.
    std::list<T> m_List;
    // The stored elements' addresses in insertion order, removed ones included until a Sweep.
    std::vector<T*> m_Order;
    // The addresses of the live elements.
    std::unordered_set<const T*> m_Live;
    int32_t m_nCount = 0;
    int32_t m_nGone = 0;
    uint64_t m_nLayout;
};

// Non-owning pointers in insertion order (front insertion allowed). Remove nulls the entries; walks
// skip null entries; Sweep erases them.
//
// The entries are kept in two arrays, those put at the front (newest last) and those put at the
// back, and a walk holds an entry's place counted from the first back entry: a place never changes
// until a Sweep, so a walk neither sees a front insertion made while it runs nor loses its place,
// and it visits the back insertions made while it runs.
template <class T>
class cLinkList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        iterator() = default;
        T* operator*() const { return m_lpList->At(m_nPlace); }
        iterator& operator++()
        {
            ++m_nPlace;
            SkipNull();
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& other) const
        {
            const bool bEnd = AtEnd(), bOtherEnd = other.AtEnd();
            return bEnd || bOtherEnd ? bEnd == bOtherEnd : m_nPlace == other.m_nPlace;
        }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        friend class cLinkList;
        iterator(const cLinkList* lpList, int64_t nPlace) : m_lpList(lpList), m_nPlace(nPlace) { SkipNull(); }
        bool AtEnd() const { return m_lpList == nullptr || m_nPlace >= m_lpList->BackSize(); }
        void SkipNull()
        {
            if (m_lpList == nullptr) return;
            while (m_nPlace < m_lpList->BackSize() && m_lpList->At(m_nPlace) == nullptr) ++m_nPlace;
        }
        const cLinkList* m_lpList = nullptr;
        int64_t m_nPlace = 0;
    };

    iterator begin() { return iterator(this, -static_cast<int64_t>(m_Front.size())); }
    // Compares equal to every place past the last entry.
    iterator end() { return iterator(this, INT64_MAX); }

    void PushBack(T* lpObject)
    {
        m_Back.push_back(lpObject);
        if (lpObject != nullptr) ++m_nCount;
    }
    void PushFront(T* lpObject)
    {
        m_Front.push_back(lpObject);
        if (lpObject != nullptr) ++m_nCount;
    }
    bool Contains(const T* lpObject) const
    {
        if (lpObject == nullptr) return false;
        return std::find(m_Front.begin(), m_Front.end(), lpObject) != m_Front.end() ||
               std::find(m_Back.begin(), m_Back.end(), lpObject) != m_Back.end();
    }
    // Nulls every entry of the object; a walk standing on one of them goes on safely.
    void Remove(const T* lpObject)
    {
        if (lpObject == nullptr) return;
        for (std::vector<T*>* lpEntries : {&m_Front, &m_Back})
            for (T*& p : *lpEntries)
                if (p == lpObject) {
                    p = nullptr;
                    --m_nCount;
                }
    }
    // Kept, not counted: the contact rules ask every faction list in every sub-step.
    int32_t Count() const { return m_nCount; }
    bool Empty() const { return m_nCount == 0; }
    void Sweep()
    {
        if (m_Front.size() + m_Back.size() == static_cast<size_t>(m_nCount)) return;
        std::erase(m_Front, nullptr);
        std::erase(m_Back, nullptr);
    }
    void Clear()
    {
        m_Front.clear();
        m_Back.clear();
        m_nCount = 0;
    }

private:
    int64_t BackSize() const { return static_cast<int64_t>(m_Back.size()); }
    // Places below 0 are front entries, the newest at the lowest place.
    T* At(int64_t nPlace) const
    {
        return nPlace >= 0 ? m_Back[static_cast<size_t>(nPlace)] : m_Front[static_cast<size_t>(-nPlace - 1)];
    }

    std::vector<T*> m_Front;   // put at the front, oldest first
    std::vector<T*> m_Back;    // put at the back, oldest first
    int32_t m_nCount = 0;      // non-null entries
};
