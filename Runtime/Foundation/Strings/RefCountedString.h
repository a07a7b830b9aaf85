#pragma once
// A constant name shared cheaply: one pointer that lies either in the
// common-string buffer (no ownership, no counting) or 4 bytes into a heap
// block {32-bit word: reference count in bits 0-15, memory label in bits
// 16-31; the characters; a NUL}. Copying is one pointer copy plus at most
// one atomic add. A block that already has 65,535 references is not shared
// further: the copy gets a heap block of its own.
//
// Threading: copies of one name may be made and released on any threads.
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabels.h"

class RefCountedString
{
public:
  static constexpr uint32_t kMaxReferences = 0xFFFF;

  RefCountedString() { InitEmpty(); }
  RefCountedString(const char* text, MemLabelIdentifier label) : m_Text(nullptr) { Set(text, label); }
  RefCountedString(const RefCountedString& other) : m_Text(nullptr) { Assign(other); }
  RefCountedString& operator=(const RefCountedString& other)
  {
    if (this != &other)
      Assign(other);
    return *this;
  }
  ~RefCountedString() { Release(); }

  // Points at the common buffer's empty string.
  void InitEmpty();
  // Points at the common buffer's copy of text, or at a new heap copy
  // allocated under `label`.
  void Set(const char* text, MemLabelIdentifier label);
  void Assign(const RefCountedString& other);
  // Drops this reference; the pointer becomes null.
  void Release();

  const char* c_str() const { return m_Text; }
  bool IsHeapString() const;
  // The heap block's word (count and label); 0 for buffer texts.
  uint32_t GetHeapWord() const;

private:
  uint32_t* Word() const;

  const char* m_Text = nullptr;
};
