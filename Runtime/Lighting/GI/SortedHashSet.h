#pragma once
// SortedHashSet: a growable set of entries that begin with a Hash128,
// sorted only when an ordered use needs it, with a content hash computed
// only when it is stale, so that an unchanged set costs one 128-bit
// comparison. Sorting orders by the leading hash (first 64-bit half, then
// the second, both unsigned) and drops entries whose hash repeats an
// earlier one. The content hash chains SpookyHash V2 over the leading 16
// bytes of each sorted entry from seeds 0 and 0; an empty set hashes to 0.
// Adding appends; removing moves the last entry into the removed place.
//
// Threading: one thread (the main thread). Entries are trivially copyable
// records whose first member is the Hash128.
#include <type_traits>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hash/Hash128.h"

template<class Entry = Hash128>
class SortedHashSet
{
  static_assert(std::is_trivially_copyable_v<Entry> && std::is_standard_layout_v<Entry>);

public:
  explicit SortedHashSet(MemLabelIdentifier label) : m_Entries(label) {}

  static const Hash128& KeyOf(const Entry& entry) { return *reinterpret_cast<const Hash128*>(&entry); }

  void Add(const Entry& entry)
  {
    m_Entries.push_back(entry);
    MarkChanged();
  }
  // Removes the entry with this hash; false when there is none.
  bool Remove(const Hash128& hash)
  {
    const size_t index = IndexOf(hash);
    if (index == kNotFound)
      return false;
    m_Entries[index] = m_Entries.back();
    m_Entries.pop_back();
    MarkChanged();
    return true;
  }
  void Clear()
  {
    m_Entries.clear();
    MarkChanged();
  }
  bool Contains(const Hash128& hash) const { return IndexOf(hash) != kNotFound; }
  const Entry* Find(const Hash128& hash) const
  {
    const size_t index = IndexOf(hash);
    return index == kNotFound ? nullptr : &m_Entries[index];
  }
  // The entries in order, duplicates dropped.
  const dynamic_array<Entry>& Sorted() const
  {
    Sort();
    return m_Entries;
  }
  size_t size() const { return Sorted().size(); }
  bool empty() const { return m_Entries.empty(); }
  Hash128 GetContentHash() const;

private:
  static constexpr size_t kNotFound = ~size_t(0);
  void MarkChanged()
  {
    m_NeedsSort = true;
    m_HashStale = true;
  }
  void Sort() const;
  size_t IndexOf(const Hash128& hash) const;

  mutable dynamic_array<Entry> m_Entries;
  mutable bool m_NeedsSort = false;
  mutable bool m_HashStale = false;
  mutable Hash128 m_ContentHash;
};

// Walks two sets in order: calls onlyInFirst(entry) for each entry of
// `first` whose hash `second` lacks and onlyInSecond(entry) the other way.
// Nothing is walked when their content hashes are equal.
template<class A, class B, class OnlyInFirst, class OnlyInSecond>
void ForEachDifference(const SortedHashSet<A>& first, const SortedHashSet<B>& second, OnlyInFirst onlyInFirst,
                       OnlyInSecond onlyInSecond)
{
  if (first.GetContentHash() == second.GetContentHash())
    return;
  const auto& a = first.Sorted();
  const auto& b = second.Sorted();
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size())
  {
    if (j == b.size() || (i < a.size() && SortedHashSet<A>::KeyOf(a[i]) < SortedHashSet<B>::KeyOf(b[j])))
      onlyInFirst(a[i++]);
    else if (i == a.size() || SortedHashSet<B>::KeyOf(b[j]) < SortedHashSet<A>::KeyOf(a[i]))
      onlyInSecond(b[j++]);
    else
    {
      ++i;
      ++j;
    }
  }
}

#include "Runtime/Lighting/GI/SortedHashSet.inl"
