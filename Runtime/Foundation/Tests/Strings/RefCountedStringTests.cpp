/*
 * Covers the shared buffer of common strings and the reference-counted string built on it. A text
 * found in the buffer is represented by a pointer into it and needs no allocation; other texts get
 * a counted heap block. Lookups go through a hash table of the buffer's entries, and the counted
 * strings are checked by address, by text and by the word holding their count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Hash/StringHash.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/CommonStrings.h"
#include "Runtime/Foundation/Strings/RefCountedString.h"

// Entries are packed with their terminators, so AABB takes bytes 0 to 4 and AnimationClip starts
// at 5. The last entry is the empty string at 1042, a lone terminator, which makes 1043 bytes.
TEST(CommonStrings, BufferBytesAndOffsets)
{
  EXPECT_EQ(CommonStringBufferEnd() - CommonStringBufferBegin(), 1043);
  struct Case
  {
    const char* text;
    size_t offset;
  };
  const Case cases[] = {{"AABB", 0},  {"AnimationClip", 5}, {"Array", 49},   {"Base", 55},    {"char", 81},
                        {"data", 106}, {"int", 222},        {"m_Name", 427}, {"size", 795},   {"string", 840},
                        {"m_ScriptingClassIdentifier", 1015}, {"", 1042}};
  for (const Case& c : cases)
  {
    EXPECT_STREQ(CommonStringBufferBegin() + c.offset, c.text) << c.offset;
    EXPECT_EQ(FindCommonString(GetCommonStringTable(), c.text), CommonStringBufferBegin() + c.offset) << c.text;
  }
  EXPECT_EQ(kCommonString_int, CommonStringBufferBegin() + 222);
  EXPECT_STREQ(kCommonString_PPtr_Material, "PPtr<Material>");
  EXPECT_STREQ(kCommonString_unsigned_int, "unsigned int");
}

TEST(CommonStrings, HashAndLookups)
{
  // Each step shifts the hash left by four bits and adds the character: 0x41, 0x451, 0x4552,
  // 0x45562.
  EXPECT_EQ(HashStringELF("AABB"), 0x45562u);
  EXPECT_EQ(HashStringELF("AABB") % CommonStringTable::kBucketCount, 9u);
  const CommonStringTable* table = GetCommonStringTable();
  ASSERT_NE(table, nullptr);
  size_t entries = 0;
  for (const auto& bucket : table->buckets)
  {
    entries += bucket.size();
    EXPECT_EQ(bucket.capacity(), bucket.size()) << "buckets are shrunk to fit";
  }
  EXPECT_EQ(entries, 100u); // the empty string included

  const char* inside = CommonStringBufferBegin() + 5;
  // A pointer already inside the buffer is returned as it is, so even a null table works.
  EXPECT_EQ(FindCommonString(nullptr, inside), inside) << "no hashing needed for buffer pointers";
  EXPECT_EQ(FindCommonString(table, nullptr), nullptr);
  EXPECT_EQ(FindCommonString(table, "NotCommon"), nullptr);

  std::string copy = "Transform";
  EXPECT_TRUE(CommonStringNamesEqual(copy.c_str(), FindCommonString(table, "Transform")));
  EXPECT_FALSE(CommonStringNamesEqual(kCommonString_int, kCommonString_float));
}

TEST(RefCountedString, CommonTextsPointIntoTheBuffer)
{
  RefCountedString name;
  EXPECT_EQ(name.c_str(), kCommonString_Empty);
  name.Set("Transform", kMemBaseObject);
  const char* first = name.c_str();
  EXPECT_TRUE(IsCommonStringPointer(first));
  // The temporary has a different address from the literal, so the match must come from the text.
  name.Set(std::string("Transform").c_str(), kMemBaseObject);
  EXPECT_EQ(name.c_str(), first);
  name.Set("", kMemBaseObject);
  EXPECT_EQ(name.c_str(), kCommonString_Empty);
  EXPECT_FALSE(name.IsHeapString());
}

TEST(RefCountedString, HeapCopiesAreCountedUnderTheirLabel)
{
  BaseAllocator* gameObjects = GetMemoryManager().GetAllocator(kMemBaseObject);
  RefCountedString name("Gadget42", kMemBaseObject);
  ASSERT_TRUE(name.IsHeapString());
  // The counter word sits in the four bytes before the text. With eight characters and a
  // terminator the block is 4 + 8 + 1 = 13 bytes.
  const char* block = name.c_str() - 4;
  EXPECT_TRUE(gameObjects->Contains(block));
  EXPECT_EQ(gameObjects->GetPtrSize(block), 13u);
  // The low 16 bits count references and the upper half stays fixed as copies come and go.
  EXPECT_EQ(name.GetHeapWord(), 0x002B0001u);
  {
    RefCountedString copy;
    copy = name;
    EXPECT_EQ(copy.c_str(), name.c_str());
    EXPECT_EQ(name.GetHeapWord(), 0x002B0002u);
  }
  EXPECT_EQ(name.GetHeapWord(), 0x002B0001u);
  name.Release();
  EXPECT_EQ(name.c_str(), nullptr);
  EXPECT_FALSE(gameObjects->Contains(block));
}

TEST(RefCountedString, SettingAStringToItsOwnTextKeepsTheText)
{
  RefCountedString name("Gadget42", kMemBaseObject);
  // The argument points into the block being replaced, so the old reference must not be dropped
  // before the text has been used.
  name.Set(name.c_str(), kMemBaseObject);
  EXPECT_STREQ(name.c_str(), "Gadget42");
  EXPECT_EQ(name.GetHeapWord(), 0x002B0001u);
}

TEST(RefCountedString, ReferencesNeverRunIntoTheLabelBits)
{
  RefCountedString name("SharedPrefabChild", kMemBaseObject);
  // With the original, these copies reach the maximum of 0xFFFF references. One more would carry
  // into the upper half, so the next copy gets its own block with a count of 1.
  std::vector<RefCountedString> copies(RefCountedString::kMaxReferences - 1, name);
  EXPECT_EQ(name.GetHeapWord(), 0x002BFFFFu);
  RefCountedString oneMore(name);
  EXPECT_NE(oneMore.c_str(), name.c_str()) << "a saturated block is not shared further";
  EXPECT_STREQ(oneMore.c_str(), "SharedPrefabChild");
  EXPECT_EQ(oneMore.GetHeapWord(), 0x002B0001u);
  EXPECT_EQ(name.GetHeapWord(), 0x002BFFFFu);
  copies.clear();
  EXPECT_EQ(name.GetHeapWord(), 0x002B0001u);
}
