#include "Kits/HostOS/Core/Text.h"

#include <gtest/gtest.h>

namespace hostos {
namespace {

TEST(TextTest, Latin1RoundTripsThroughUtf8) {
  const std::string latin1 = "caf\xe9 \xff\x41";
  const std::string utf8 = latin1ToUtf8(latin1);
  EXPECT_EQ(utf8, "caf\xc3\xa9 \xc3\xbf" "A");
  EXPECT_EQ(utf8ToLatin1(utf8), latin1);
  EXPECT_FALSE(utf8ToLatin1("\xe2\x82\xac"));  // the euro sign has no Latin-1 form
  EXPECT_FALSE(utf8ToLatin1("\xc3"));          // cut short
  EXPECT_FALSE(utf8ToLatin1("\xc3\x41"));      // not a continuation byte
}

TEST(TextTest, WholeTextNumbers) {
  EXPECT_EQ(parseInteger(" 42 "), 42);
  EXPECT_EQ(parseInteger("+7"), 7);
  EXPECT_FALSE(parseInteger("4 2"));
  EXPECT_FALSE(parseInteger(""));
  EXPECT_FALSE(parseInteger("99999999999999999999"));
  EXPECT_EQ(parseReal("0.25"), 0.25);
  EXPECT_FALSE(parseReal("nan"));
  EXPECT_FALSE(parseReal("1.5x"));
}

}  // namespace
}  // namespace hostos
