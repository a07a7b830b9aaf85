/*
 * Checks how a NamedObject keeps its name in memory and in a stream. Empty and common names use
 * shared strings while others get a heap string, and tests tell them apart with IsHeapString().
 * Assets are made by the fixture, which owns them until TearDown.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"

namespace
{
// A concrete asset class over the abstract NamedObject.
class TestAsset : public NamedObject
{
public:
    using NamedObject::NamedObject;
};

class NamedObjectTest : public ::testing::Test
{
protected:
    TestAsset& NewAsset()
    {
        TestAsset* asset = NewObject<TestAsset>(kMemBaseObject, 0);
        m_Assets.push_back(asset);
        return *asset;
    }
    void TearDown() override
    {
        for (TestAsset* asset : m_Assets)
        {
            // The assets were never given instance IDs, so they are destructed and freed directly,
            // under the label they were allocated with.
            asset->~TestAsset();
            FreeObjectMemory(asset, kMemBaseObject);
        }
    }

private:
    std::vector<TestAsset*> m_Assets;
};
}

TEST_F(NamedObjectTest, NewAssetHasTheSharedEmptyName)
{
    TestAsset& asset = NewAsset();
    EXPECT_STREQ(asset.GetName(), "");
    EXPECT_FALSE(asset.GetNameString().IsHeapString());
}

TEST_F(NamedObjectTest, SettingTheSameNameKeepsTheStoredString)
{
    TestAsset& asset = NewAsset();
    asset.SetName("Rock texture");
    const char* stored = asset.GetNameString().c_str();
    EXPECT_TRUE(asset.GetNameString().IsHeapString());
    asset.SetName("Rock texture");
    // Compares addresses, not text: setting an equal name must leave the stored buffer in place.
    EXPECT_EQ(asset.GetNameString().c_str(), stored);
    asset.SetName("Stone");
    EXPECT_STREQ(asset.GetName(), "Stone");
}

TEST_F(NamedObjectTest, CommonNamesAreSharedWhetherSetOrRead)
{
    TestAsset& asset = NewAsset();
    asset.SetName("Base");
    EXPECT_FALSE(asset.GetNameString().IsHeapString());
    TestAsset& copy = NewAsset();
    ReadStream(WriteStream(asset), copy);
    EXPECT_STREQ(copy.GetName(), "Base");
    EXPECT_FALSE(copy.GetNameString().IsHeapString());
}

TEST_F(NamedObjectTest, NameIsStoredAsLengthCharactersAndPadding)
{
    struct Case { const char* name; std::vector<UInt8> bytes; };
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"Hello", {5, 0, 0, 0, 'H', 'e', 'l', 'l', 'o', 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        TestAsset& asset = NewAsset();
        asset.SetName(c.name);
        // "Hello" gives a four-byte length of 5, low byte first, then five characters and three
        // zero bytes, 12 bytes in all. The empty name is its length alone.
        EXPECT_EQ(WriteStream(asset), c.bytes) << c.name;
        TestAsset& copy = NewAsset();
        // A new asset is already empty, so without another name first the empty case would pass
        // even if reading did nothing.
        copy.SetName("other");
        ReadStream(c.bytes, copy);
        EXPECT_STREQ(copy.GetName(), c.name);
    }
}
