#include <gtest/gtest.h>

#include <string>

#include "Runtime/Foundation/Strings/CommonStrings.h"

// Type trees built before start-up must store the same buffer offsets as
// those built after, so the lookup without a table must agree with the table.
TEST(CommonStrings, LookupWithoutTableAgreesWithTable)
{
  const CommonStringTable* table = GetCommonStringTable();
  ASSERT_NE(table, nullptr);
  const char* const texts[] = {"AABB", "m_Name", "PPtr<Object>", "m_ScriptingClassIdentifier", "", "NotCommon", "m_FileID"};
  for (const char* text : texts)
  {
    std::string copy = text; // never a pointer into the buffer
    const char* expected = FindCommonString(table, copy.c_str());
    EXPECT_EQ(FindCommonStringAnyTime(nullptr, copy.c_str()), expected) << text;
    EXPECT_EQ(FindCommonStringAnyTime(table, copy.c_str()), expected) << text;
  }
  EXPECT_EQ(FindCommonStringAnyTime(nullptr, "int"), CommonStringBufferBegin() + 222);
  EXPECT_EQ(FindCommonStringAnyTime(nullptr, "m_Scripting"), nullptr) << "a prefix of an entry is not an entry";
  EXPECT_EQ(FindCommonStringAnyTime(nullptr, nullptr), nullptr);
  EXPECT_EQ(FindCommonStringAnyTime(nullptr, kCommonString_Vector3f), kCommonString_Vector3f);
}
