// SortedHashSet's templated parts.
#include <algorithm>

template<class Entry>
void SortedHashSet<Entry>::Sort() const
{
  if (!m_NeedsSort)
    return;
  std::stable_sort(m_Entries.begin(), m_Entries.end(),
                   [](const Entry& a, const Entry& b) { return KeyOf(a) < KeyOf(b); });
  auto last = std::unique(m_Entries.begin(), m_Entries.end(),
                          [](const Entry& a, const Entry& b) { return KeyOf(a) == KeyOf(b); });
  m_Entries.resize_uninitialized(size_t(last - m_Entries.begin()));
  m_NeedsSort = false;
}

template<class Entry>
size_t SortedHashSet<Entry>::IndexOf(const Hash128& hash) const
{
  Sort();
  auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), hash,
                                [](const Entry& entry, const Hash128& key) { return KeyOf(entry) < key; });
  return found != m_Entries.end() && KeyOf(*found) == hash ? size_t(found - m_Entries.begin()) : kNotFound;
}

template<class Entry>
Hash128 SortedHashSet<Entry>::GetContentHash() const
{
  if (!m_HashStale)
    return m_ContentHash;
  Sort();
  Hash128 hash;
  for (const Entry& entry : m_Entries)
    ComputeHash128(&KeyOf(entry), sizeof(Hash128), hash);
  m_ContentHash = hash;
  m_HashStale = false;
  return hash;
}
