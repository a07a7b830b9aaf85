/*
 * Holds a name as a pointer into the common-string buffer or just past the counted word of a heap
 * block. Set and Assign secure the new text before they release the old one, and the last release
 * frees the block under the label kept in its word.
 */
#include "Runtime/Foundation/Strings/RefCountedString.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/CommonStrings.h"

namespace
{
constexpr uint32_t kCountMask = 0xFFFF;
constexpr size_t kWordSize = sizeof(uint32_t);
} // namespace

uint32_t* RefCountedString::Word() const
{
  return reinterpret_cast<uint32_t*>(const_cast<char*>(m_Text) - kWordSize);
}

bool RefCountedString::IsHeapString() const
{
  return m_Text != nullptr && !IsCommonStringPointer(m_Text);
}

uint32_t RefCountedString::GetHeapWord() const
{
  return IsHeapString() ? __atomic_load_n(Word(), __ATOMIC_SEQ_CST) : 0;
}

void RefCountedString::InitEmpty()
{
  Release();
  m_Text = kCommonString_Empty;
}

void RefCountedString::Set(const char* text, MemLabelIdentifier label)
{
  // The new text is found or copied before the old one is released: the text
  // may be this string's own (a name set to itself).
  const char* replacement = FindCommonString(GetCommonStringTable(), text);
  if (replacement == nullptr)
  {
    const size_t length = std::strlen(text);
    // The 5 extra bytes are the word and the NUL: "name" takes 9.
    char* block = static_cast<char*>(AllocateMemory(length + 5, 16, label, 0, __FILE__, __LINE__));
    const uint32_t word = 1u | (static_cast<uint32_t>(label) << 16);
    std::memcpy(block, &word, kWordSize);
    std::memcpy(block + kWordSize, text, length + 1);
    replacement = block + kWordSize;
  }
  Release();
  m_Text = replacement;
}

// `other` must be another object, because Release clears m_Text before other.m_Text is read;
// operator= filters out self-assignment.
void RefCountedString::Assign(const RefCountedString& other)
{
  if (!other.IsHeapString())
  {
    Release();
    m_Text = other.m_Text;
    return;
  }
  uint32_t* word = other.Word();
  uint32_t current = __atomic_load_n(word, __ATOMIC_SEQ_CST);
  do
  {
    if ((current & kCountMask) >= kMaxReferences)
    {
      // The count would run into the label bits: share no further.
      Set(other.m_Text, static_cast<MemLabelIdentifier>(current >> 16));
      return;
    }
  } while (!__atomic_compare_exchange_n(word, &current, current + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
  // The new reference is already counted: if both strings share a block with count 2, it goes to 3
  // and back, never to 0.
  Release();
  m_Text = other.m_Text;
}

void RefCountedString::Release()
{
  if (IsHeapString())
  {
    uint32_t* word = Word();
    // Taking 1 from a count of at least 1 leaves the label bits unchanged.
    uint32_t remaining = __atomic_sub_fetch(word, 1, __ATOMIC_SEQ_CST);
    if ((remaining & kCountMask) == 0)
      FreeMemory(word, static_cast<MemLabelIdentifier>(remaining >> 16));
  }
  m_Text = nullptr;
}
