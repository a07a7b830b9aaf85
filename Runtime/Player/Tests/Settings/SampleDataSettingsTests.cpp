// The sample data folder describes the player, build, input and time
// settings with the managers' real fields: "mainData" is stored without type trees and read
// with the stream reader alone, so its described layouts must equal the ones
// the managers' own transfers build. Built here with type trees, the stored
// trees equal the running ones and the read gives the described values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

namespace
{
class SampleDataSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerSettings::RegisterClass();
        BuildSettings::RegisterClass();
        InputManager::RegisterClass();
        TimeManager::RegisterClass();
        BuildKeyNameMap();
        std::ifstream file(BuildTreePath(KYVEX_SAMPLE_DESCRIPTION));
        std::stringstream text;
        text << file.rdbuf();
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
        for (const DescribedFile& described : description.files)
        {
            if (described.name == "mainData")
            {
                DescribedFile withTypeTrees = described;
                withTypeTrees.options.typeTrees = true;
                ASSERT_TRUE(BuildDescribedFile(withTypeTrees, m_Bytes, error)) << error;
            }
        }
        ASSERT_FALSE(m_Bytes.empty());
        ASSERT_EQ(m_File->OpenForReading(std::make_unique<OwningMemoryCacheReader>(m_Bytes), 0), kSerializedFileOpened);
    }
    void TearDown() override
    {
        m_File->Release();
        for (Object* object : m_Made)
            DestroyObjectByInstanceID(object->GetInstanceID());
    }

    // Reads the sample's object of class T; expects the stored tree to equal
    // the running one node for node.
    template<class T>
    T& ReadSampleObject(SInt64 localIdentifier)
    {
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        m_Made.push_back(&object);
        object.ResetToDefaults();
        ObjectTransferTarget target(object);
        const TypeTree* stored = nullptr;
        bool safeRead = true;
        m_File->ReadObjectData(localIdentifier, 0, true, &stored, &safeRead, target);
        EXPECT_FALSE(safeRead) << T::GetTypeString() << ": the stored layout differs from the running one";
        TypeTree running;
        object.BuildTypeTree(running, 0);
        EXPECT_NE(stored, nullptr);
        if (stored != nullptr)
        {
            EXPECT_EQ(DescribeTypeTree(*stored), DescribeTypeTree(running)) << T::GetTypeString();
            EXPECT_EQ(stored->Root().GetNode().m_Version, running.Root().GetNode().m_Version);
        }
        return object;
    }

    std::vector<UInt8> m_Bytes;
    SerializedFile* m_File = new SerializedFile();
    std::vector<Object*> m_Made;
};
}

TEST_F(SampleDataSettingsTest, PlayerSettingsMatchTheManagersLayout)
{
    PlayerSettings& settings = ReadSampleObject<PlayerSettings>(1);
    EXPECT_EQ(settings.companyName, "Kyvex");
    EXPECT_EQ(settings.productName, "Island");
    EXPECT_EQ(settings.bundleIdentifier, "com.kyvex.island");
    EXPECT_EQ(settings.bundleVersion, "1.0");
    EXPECT_EQ(settings.defaultScreenOrientation, 4);
    EXPECT_EQ(settings.accelerometerFrequency, 60);
    EXPECT_TRUE(settings.m_SupportedAspectRatios.others);
}

TEST_F(SampleDataSettingsTest, BuildSettingsMatchTheManagersLayout)
{
    BuildSettings& build = ReadSampleObject<BuildSettings>(8);
    build.AwakeAfterLoad(0);
    EXPECT_EQ(build.GetLevelCount(), 2);
    EXPECT_EQ(build.GetLevelPathName(1), "level0");
    EXPECT_EQ(build.m_Version, "5.2.1f1");
    ASSERT_EQ(build.m_GraphicsAPIs.size(), 1u);
    EXPECT_EQ(build.m_GraphicsAPIs[0], 8);
    EXPECT_TRUE(build.usesOnMouseEvents);
    EXPECT_TRUE(build.m_RuntimeClassHashes.empty());
}

// The input manager is stored with every value at its default: the read
// object writes the same bytes as one reset to its defaults. The time manager
// keeps a short fixed step (at most five a frame) and the default time scale.
TEST_F(SampleDataSettingsTest, InputAndTimeManagersHoldTheSampleValues)
{
    InputManager& input = ReadSampleObject<InputManager>(2);
    auto& defaultInput = *static_cast<InputManager*>(Object::CreateByClassID(InputManager::kClassID, 0, kMemBaseObject));
    m_Made.push_back(&defaultInput);
    defaultInput.ResetToDefaults();
    EXPECT_EQ(input.GetAxes().size(), defaultInput.GetAxes().size());
    EXPECT_EQ(WriteStream(input), WriteStream(defaultInput));

    TimeManager& time = ReadSampleObject<TimeManager>(5);
    EXPECT_FLOAT_EQ(time.GetFixedDeltaTime(), 0.0005f);
    EXPECT_FLOAT_EQ(time.GetMaximumAllowedTimestep(), 0.0025f);
    EXPECT_FLOAT_EQ(time.GetTimeScale(), 1.0f);
}
