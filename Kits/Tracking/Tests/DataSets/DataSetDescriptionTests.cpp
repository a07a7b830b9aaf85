/*
 * Checks the XML half of a data set, which gives each target a name, a width and a height.
 * Descriptions are written and read back, then hand-written XML in other legal forms is accepted,
 * and a table of broken texts must be refused. Reasons are matched as parts of the error text, so
 * the wording around them may change but the listed phrases may not.
 */
#include <gtest/gtest.h>

#include "Kits/Tracking/DataSets/DataSetDescription.h"

namespace tracking
{
namespace
{
TEST(DataSetDescription, WrittenDescriptionReadsBackWithNamesNeedingEscapes)
{
    // Between them the names hold &, <, > and both kinds of quote, which would end or corrupt an
    // attribute if written as they are.
    std::vector<TargetDescription> written = {{"page 1 & <cover>", 0.21f, 0.297f}, {"back'\"", 0.1f, 0.05f}};
    std::vector<TargetDescription> read;
    std::string error;
    ASSERT_TRUE(ParseDataSetDescription(FormatDataSetDescription(written), &read, &error)) << error;
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(read[i].name, written[i].name);
        // Sizes are compared exactly, although 0.21f has no short exact decimal form, so the
        // writer must print enough digits for the same float to come back.
        EXPECT_EQ(read[i].width, written[i].width);
        EXPECT_EQ(read[i].height, written[i].height);
    }
}

TEST(DataSetDescription, AcceptsByteOrderMarkCommentsSingleQuotesAndExplicitEndTags)
{
    // The attributes come in a different order in each element, so they must be found by name and
    // not by position.
    const std::string text = "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- pages of the spring number -->\n<TargetSet>\n"
                             "  <Target height='0.3' width='0.2' name='a'></Target>\n"
                             "  <!-- second --><Target name=\"b\" width=\"1e-1\" height=\"2\" />\n</TargetSet>\n";
    std::vector<TargetDescription> read;
    std::string error;
    ASSERT_TRUE(ParseDataSetDescription(text, &read, &error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "a");
    EXPECT_FLOAT_EQ(read[0].height, 0.3f);
    EXPECT_FLOAT_EQ(read[1].width, 0.1f);
}

TEST(DataSetDescription, MalformedDescriptionsFailWithTheReason)
{
    struct Case
    {
        const char* text;
        const char* reason;  // part of the error
    };
    const Case cases[] = {
        {"", "<TargetSet> expected"},
        {"<Pages><Target name='a' width='1' height='1'/></Pages>", "root element"},
        {"<TargetSet version='2'><Target name='a' width='1' height='1'/></TargetSet>", "unsupported version"},
        {"<TargetSet></TargetSet>", "no targets"},
        {"<TargetSet><Target name='a' width='1'/></TargetSet>", "needs the attributes"},
        {"<TargetSet><Target name='' width='1' height='1'/></TargetSet>", "1 to 255 bytes"},
        {"<TargetSet><Target name='a' width='-1' height='1'/></TargetSet>", "positive width"},
        {"<TargetSet><Target name='a' width='0.2m' height='1'/></TargetSet>", "positive width"},
        {"<TargetSet><Target name='a' width='nan' height='1'/></TargetSet>", "positive width"},
        {"<TargetSet><Target name='a' width='1' height='1'/><Target name='a' width='1' height='1'/></TargetSet>",
         "duplicate target name"},
        {"<TargetSet><Target name='a' name='b' width='1' height='1'/></TargetSet>", "duplicate attribute"},
        {"<TargetSet><Marker name='a'/></TargetSet>", "unexpected element"},
        {"<TargetSet><Target name='a&bogus;' width='1' height='1'/></TargetSet>", "character reference"},
        {"<TargetSet><Target name='a width='1' height='1'/></TargetSet>", "line 1"},
        {"<TargetSet>\n<Target name='a' width='1' height='1'/>\n", "line 3: unexpected end of file"},
        {"<TargetSet><Target name='a' width='1' height='1'/></TargetSet><TargetSet/>", "content after"},
        {"<!-- open <TargetSet/>", "unterminated comment"},
    };
    for (const Case& c : cases)
    {
        std::vector<TargetDescription> read;
        std::string error;
        EXPECT_FALSE(ParseDataSetDescription(c.text, &read, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
    }
}
}  // namespace
}  // namespace tracking
