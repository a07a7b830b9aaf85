/*
 * Holds elements in one contiguous block and keeps track of whether that block is its own.
 * Additions check both room and ownership, and go through reallocate when either is lacking, which
 * leaves the array with a block it owns. Removals destroy elements but keep the block, while
 * release gives up the block and resets size and capacity. Slots below m_Size hold live elements
 * and those above are raw memory, which is why new elements are built with placement new. Growth
 * can move the block, so pointers and iterators taken earlier must not be used after it.
 */
#pragma once
// dynamic_array: the engine's growable array, {data, label, size, capacity}.
// Storage comes from the memory manager under the array's label. The top bit
// of the capacity marks data the array does not own (set by assign_external):
// such data is copied, never freed, on the first growth. A push past the
// capacity doubles it (1 from 0).
//
// Elements that are trivially copyable move with ReallocateMemory; others
// are move-constructed into the new storage.
// Threading: none; one owner at a time.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"

template <class T, size_t Align = alignof(T)>
class dynamic_array
{
public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;
  typedef size_t size_type;

  explicit dynamic_array(MemLabelIdentifier label = kMemDynamicArray) : m_Label(label) {}
  dynamic_array(size_t count, MemLabelIdentifier label) : m_Label(label) { resize_initialized(count); }
  dynamic_array(size_t count, const T& value, MemLabelIdentifier label) : m_Label(label)
  {
    resize_initialized(count, value);
  }
  dynamic_array(std::initializer_list<T> values, MemLabelIdentifier label = kMemDynamicArray) : m_Label(label)
  {
    assign(values.begin(), values.end());
  }
  // The copy takes the label and gets storage of its own, even if the source only refers to
  // external data.
  dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
  // The external mark travels inside the capacity. The source keeps its label but is left empty,
  // so its destructor has nothing to free.
  dynamic_array(dynamic_array&& other) noexcept
      : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
  {
    other.m_Data = nullptr;
    other.m_Size = 0;
    other.m_Capacity = 0;
  }
  ~dynamic_array() { release(); }

  dynamic_array& operator=(const dynamic_array& other)
  {
    // assign clears this array before reading the range, so copying from itself would lose the
    // elements. The label here stays as it was, unlike in the move below.
    if (this != &other)
      assign(other.begin(), other.end());
    return *this;
  }
  dynamic_array& operator=(dynamic_array&& other) noexcept
  {
    if (this != &other)
    {
      release();
      m_Data = other.m_Data;
      // The label has to come along with the block, because the block is later freed under it.
      m_Label = other.m_Label;
      m_Size = other.m_Size;
      m_Capacity = other.m_Capacity;
      other.m_Data = nullptr;
      other.m_Size = 0;
      other.m_Capacity = 0;
    }
    return *this;
  }

  // Element access.
  T& operator[](size_t i) { return m_Data[i]; }
  const T& operator[](size_t i) const { return m_Data[i]; }
  T& front() { return m_Data[0]; }
  const T& front() const { return m_Data[0]; }
  T& back() { return m_Data[m_Size - 1]; }
  const T& back() const { return m_Data[m_Size - 1]; }
  T* data() { return m_Data; }
  const T* data() const { return m_Data; }
  iterator begin() { return m_Data; }
  iterator end() { return m_Data + m_Size; }
  const_iterator begin() const { return m_Data; }
  const_iterator end() const { return m_Data + m_Size; }

  size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }
  size_t capacity() const { return m_Capacity & kCapacityMask; }
  bool owns_data() const { return (m_Capacity & kExternalBit) == 0; }
  MemLabelIdentifier get_memory_label() const { return m_Label; }
  // Only before storage is allocated (the storage is freed under the label).
  void set_memory_label(MemLabelIdentifier label) { m_Label = label; }

  void reserve(size_t count)
  {
    // External data is copied into owned storage here even when count already fits.
    if (count > capacity() || !owns_data())
      reallocate(count > capacity() ? count : capacity());
  }

  void push_back(const T& value)
  {
    // The ownership test matters after a pop_back on external data: there is spare room then, but
    // the memory belongs to someone else.
    if (m_Size == capacity() || !owns_data())
    {
      T copy(value); // value may live in this array
      grow_for_one();
      new (m_Data + m_Size) T(std::move(copy));
    }
    else
    {
      new (m_Data + m_Size) T(value);
    }
    ++m_Size;
  }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  template <class... Args>
  T& emplace_back(Args&&... args)
  {
    if (m_Size == capacity() || !owns_data())
      grow_for_one();
    // The size goes up only after construction, so if the constructor throws, the array does not
    // count a slot with no element in it. The returned reference lasts until the block next moves.
    T* slot = new (m_Data + m_Size) T(std::forward<Args>(args)...);
    ++m_Size;
    return *slot;
  }

  void pop_back()
  {
    // The array must not be empty, as the unsigned size would wrap around.
    --m_Size;
    m_Data[m_Size].~T();
  }

  // Grows without constructing new elements (trivial types only).
  void resize_uninitialized(size_t count)
  {
    static_assert(std::is_trivially_copyable_v<T>, "resize_uninitialized needs a trivial element type");
    // Elements past the old size hold indeterminate values until the caller writes them.
    reserve_exact_or_more(count);
    m_Size = count;
  }
  void resize_initialized(size_t count, const T& value = T())
  {
    if (count < m_Size)
    {
      destroy_range(count, m_Size);
    }
    else
    {
      reserve_exact_or_more(count);
      for (size_t i = m_Size; i < count; ++i)
        new (m_Data + i) T(value);
    }
    m_Size = count;
  }
  void resize(size_t count) { resize_initialized(count); }

  template <class It>
  void assign(It first, It last)
  {
    clear();
    size_t count = static_cast<size_t>(std::distance(first, last));
    // Reserves what the range needs without doubling; a larger owned block is reused as it is.
    reserve_exact_or_more(count);
    for (size_t i = 0; first != last; ++first, ++i)
      new (m_Data + i) T(*first);
    m_Size = count;
  }

  // Points the array at memory it does not own; the first growth copies it.
  void assign_external(T* first, T* last)
  {
    release();
    m_Data = first;
    m_Size = static_cast<size_t>(last - first);
    // With the low bits equal to the size, the array counts as full, and the top bit stops release
    // from freeing the memory.
    m_Capacity = m_Size | kExternalBit;
  }

  iterator insert(iterator position, const T& value)
  {
    // Kept as an index because push_back may move the block and leave position dangling.
    size_t index = static_cast<size_t>(position - m_Data);
    push_back(value);
    // Inserting x at index 1 of a b c first gives a b c x, and the rotation turns that into a x b
    // c.
    std::rotate(m_Data + index, m_Data + m_Size - 1, m_Data + m_Size);
    return m_Data + index;
  }
  iterator erase(iterator position) { return erase(position, position + 1); }
  iterator erase(iterator first, iterator last)
  {
    size_t index = static_cast<size_t>(first - m_Data);
    size_t removed = static_cast<size_t>(last - first);
    // Erasing indices 1 and 2 of five moves elements 3 and 4 down to 1 and 2; slots 3 and 4 are
    // then destroyed as the surplus tail.
    for (size_t i = index; i + removed < m_Size; ++i)
      m_Data[i] = std::move(m_Data[i + removed]);
    destroy_range(m_Size - removed, m_Size);
    m_Size -= removed;
    return m_Data + index;
  }

  void clear()
  {
    // The block and its capacity remain for reuse.
    destroy_range(0, m_Size);
    m_Size = 0;
  }
  // Frees the storage: capacity becomes the size exactly.
  void shrink_to_fit()
  {
    // External data is left alone. An empty array that owns a block gives it up completely, since
    // reallocate(0) releases.
    if (capacity() != m_Size && owns_data())
      reallocate(m_Size);
  }
  void swap(dynamic_array& other) noexcept
  {
    std::swap(m_Data, other.m_Data);
    std::swap(m_Label, other.m_Label);
    std::swap(m_Size, other.m_Size);
    std::swap(m_Capacity, other.m_Capacity);
  }

private:
  static constexpr size_t kExternalBit = size_t(1) << (sizeof(size_t) * 8 - 1);
  static constexpr size_t kCapacityMask = ~kExternalBit;
  static constexpr size_t kStorageAlign = Align < 16 ? 16 : Align;

  // Five pushes into an empty array take the capacity through 1, 2, 4 and 8.
  void grow_for_one() { reallocate(capacity() == 0 ? 1 : capacity() * 2); }
  // Grows to exactly count, so resizing upwards one element at a time reallocates at each step,
  // whereas repeated pushes do not.
  void reserve_exact_or_more(size_t count)
  {
    if (count > capacity() || !owns_data())
      reallocate(count > capacity() ? count : capacity());
  }

  void destroy_range(size_t first, size_t last)
  {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (size_t i = first; i < last; ++i)
        m_Data[i].~T();
  }

  void reallocate(size_t newCapacity)
  {
    if (newCapacity == 0)
    {
      release();
      return;
    }
    T* newData;
    // External memory must not reach ReallocateMemory, as it is not this array's to resize or
    // free; even trivial elements take the other branch then.
    if (owns_data() && std::is_trivially_copyable_v<T>)
    {
      newData = static_cast<T*>(
          ReallocateMemory(m_Data, newCapacity * sizeof(T), kStorageAlign, m_Label, 0, __FILE__, __LINE__));
    }
    else
    {
      newData =
          static_cast<T*>(AllocateMemory(newCapacity * sizeof(T), kStorageAlign, m_Label, 0, __FILE__, __LINE__));
      // Elements are moved only if their move cannot throw or they have no copy constructor;
      // otherwise they are copied, which leaves the old block intact if a constructor throws.
      for (size_t i = 0; i < m_Size; ++i)
        new (newData + i) T(std::move_if_noexcept(m_Data[i]));
      if (owns_data())
      {
        destroy_range(0, m_Size);
        FreeMemory(m_Data, m_Label);
      }
    }
    m_Data = newData;
    // A plain count has the top bit clear, so this also marks the data as owned.
    m_Capacity = newCapacity;
  }

  void release()
  {
    // External elements are neither destroyed nor freed, only forgotten; resetting the capacity
    // below drops the mark as well.
    if (owns_data() && m_Data != nullptr)
    {
      destroy_range(0, m_Size);
      FreeMemory(m_Data, m_Label);
    }
    m_Data = nullptr;
    m_Size = 0;
    m_Capacity = 0;
  }

  T* m_Data = nullptr;
  MemLabelIdentifier m_Label;
  size_t m_Size = 0;
  size_t m_Capacity = 0; // top bit: data not owned
};
