#pragma once
// A raw pointer into a vector's elements stays good only while the vector keeps the storage it had
// when the pointer was taken. The holder pins the storage as it takes a pointer and checks the pin
// where it uses one (assert), so a vector that grew, shrank or was replaced meanwhile shows in the
// test build. Release builds keep and check nothing.
#include <cstddef>
#include <vector>

template <class T>
class cStoragePin {
public:
    void Take(const std::vector<T>& v)
    {
#ifndef NDEBUG
        m_lpData = v.data();
        m_nSize = v.size();
#else
        (void)v;
#endif
    }

    // True while v has the storage it had when pinned; true too when nothing was pinned (a pointer
    // set from outside the vector).
    bool Holds(const std::vector<T>& v) const
    {
#ifndef NDEBUG
        return m_lpData == nullptr || (v.data() == m_lpData && v.size() == m_nSize);
#else
        (void)v;
        return true;
#endif
    }

private:
#ifndef NDEBUG
    const T* m_lpData = nullptr;
    size_t m_nSize = 0;
#endif
};
