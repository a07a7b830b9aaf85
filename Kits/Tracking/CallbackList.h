#pragma once
// A list of callbacks under ids, for the kit's handler registrations. Calls
// go over a copy of the list, so a callback may add or remove callbacks;
// that takes effect from the next call. Not thread-safe: main thread only,
// like everything that holds one.

#include <algorithm>
#include <functional>
#include <vector>

namespace tracking
{
template <typename... Args>
class CallbackList
{
public:
    using Callback = std::function<void(Args...)>;

    // Returns the id that Remove takes; ids start at 1 and are never reused.
    int Add(Callback callback)
    {
        int id = m_NextId++;
        m_Entries.push_back({id, std::move(callback)});
        return id;
    }

    bool Remove(int id)
    {
        auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_Entries.end())
            return false;
        m_Entries.erase(it);
        return true;
    }

    void Invoke(Args... args) const
    {
        std::vector<Entry> entries = m_Entries;
        for (const Entry& e : entries)
            e.callback(args...);
    }

private:
    struct Entry
    {
        int id;
        Callback callback;
    };

    std::vector<Entry> m_Entries;
    int m_NextId = 1;
};
}  // namespace tracking
