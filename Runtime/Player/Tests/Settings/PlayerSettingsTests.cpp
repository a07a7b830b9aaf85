// The player settings: defaults and their stored layout byte for byte and
// node for node, the targetResolution conversion in every transfer kind,
// references in files and in memory copies, renamed fields, the
// consistency and orientation checks, and the default cursor's hand-off.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/CursorState.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace
{
class PlayerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerSettings::RegisterClass();
        RegisterBuiltinFieldRenames();
    }
    void TearDown() override
    {
        for (PlayerSettings* settings : m_Made)
            DestroyObjectByInstanceID(settings->GetInstanceID());
    }
    PlayerSettings& Make()
    {
        auto* settings = static_cast<PlayerSettings*>(Object::CreateByClassID(PlayerSettings::kClassID, 0, kMemBaseObject));
        settings->ResetToDefaults();
        m_Made.push_back(settings);
        return *settings;
    }

private:
    std::vector<PlayerSettings*> m_Made;
};

// Maps the references of one file: local path ID p is instance ID 1000 + p.
class SameFileMapping : public PPtrFileMapping
{
public:
    void InstanceIDToFileAndPathID(SInt32 instanceID, SInt32& fileID, SInt64& pathID, UInt32) override
    {
        fileID = 0;
        pathID = instanceID == 0 ? 0 : instanceID - 1000;
    }
    SInt32 FileAndPathIDToInstanceID(SInt32 fileID, SInt64 pathID, UInt32) override
    {
        return fileID == 0 && pathID != 0 ? SInt32(1000 + pathID) : 0;
    }
};

std::vector<UInt8> WriteWithMapping(PlayerSettings& settings, PPtrFileMapping* mapping, UInt32 options)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransfer transfer(options);
    transfer.SetPPtrFileMapping(mapping);
    transfer.SetupWrite(writer);
    settings.TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    return bytes;
}

void ReadWithMapping(const std::vector<UInt8>& bytes, PlayerSettings& settings, PPtrFileMapping* mapping, UInt32 options)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransfer transfer(options);
    transfer.SetPPtrFileMapping(mapping);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    settings.TransferStreamRead(transfer);
    transfer.GetReader().EndRead();
}

// Offsets in the stream of the defaults.
const size_t kTargetResolutionOffset = 12;
const size_t kDefaultCursorOffset = 32;

SInt32 ReadInt(const std::vector<UInt8>& bytes, size_t offset)
{
    SInt32 value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}
SInt64 ReadInt64(const std::vector<UInt8>& bytes, size_t offset)
{
    SInt64 value;
    std::memcpy(&value, bytes.data() + offset, 8);
    return value;
}

struct StoredField
{
    const char* name;
    const char* type;
    int size;         // the node's byte size
    bool alignAfter;  // the stream is aligned after the field
};

void AddFieldNodes(std::vector<std::string>& lines, const StoredField& field)
{
    const std::string head = std::string("  ") + field.name + " " + field.type + " ";
    const std::string type = field.type;
    if (type == "string")
    {
        lines.push_back(head + "-1 align");
        lines.push_back("    Array Array -1 0x1");
        lines.push_back("      size int 4 0x1");
        lines.push_back("      data char 1 0x1");
    }
    else if (type.rfind("PPtr<", 0) == 0)
    {
        lines.push_back(head + "12");
        lines.push_back("    m_FileID int 4 0x1");
        lines.push_back("    m_PathID SInt64 8 0x1");
    }
    else if (type == "Vector2f")
    {
        lines.push_back(head + "8 0x200000");
        lines.push_back("    x float 4 0x200000");
        lines.push_back("    y float 4 0x200000");
    }
    else if (type == "AspectRatios")
    {
        lines.push_back(head + "5");
        for (const char* ratio : {"4:3", "5:4", "16:10", "16:9"})
            lines.push_back(std::string("    ") + ratio + " bool 1");
        lines.push_back("    Others bool 1 align");
    }
    else if (type == "vector")
    {
        lines.push_back(head + "-1");
        lines.push_back("    Array Array -1");
        lines.push_back("      size int 4");
        lines.push_back("      data PPtr<Object> 12");
        lines.push_back("        m_FileID int 4 0x1");
        lines.push_back("        m_PathID SInt64 8 0x1");
    }
    else
        lines.push_back(head + std::to_string(field.size) + (field.alignAfter ? " align" : ""));
}

const StoredField kStoredFields[] = {
    {"AndroidProfiler", "bool", 1, true},
    {"defaultScreenOrientation", "int", 4, false},
    {"targetDevice", "int", 4, false},
    {"targetResolution", "int", 4, false},
    {"useOnDemandResources", "bool", 1, true},
    {"accelerometerFrequency", "int", 4, true},
    {"companyName", "string", -1, true},
    {"productName", "string", -1, true},
    {"defaultCursor", "PPtr<Texture2D>", 12, false},
    {"cursorHotspot", "Vector2f", 8, false},
    {"reservedFlag11", "bool", 1, true},
    {"defaultScreenWidth", "int", 4, false},
    {"defaultScreenHeight", "int", 4, false},
    {"defaultScreenWidthWeb", "int", 4, false},
    {"defaultScreenHeightWeb", "int", 4, false},
    {"m_RenderingPath", "int", 4, false},
    {"m_MobileRenderingPath", "int", 4, false},
    {"m_ActiveColorSpace", "int", 4, false},
    {"m_MTRendering", "bool", 1, false},
    {"m_MobileMTRendering", "bool", 1, false},
    {"m_Stereoscopic3D", "bool", 1, true},
    {"iosShowActivityIndicatorOnLoading", "int", 4, false},
    {"androidShowActivityIndicatorOnLoading", "int", 4, false},
    {"iosAppInBackgroundBehavior", "int", 4, false},
    {"displayResolutionDialog", "int", 4, false},
    {"iosAllowHTTPDownload", "bool", 1, false},
    {"allowedAutorotateToPortrait", "bool", 1, false},
    {"allowedAutorotateToPortraitUpsideDown", "bool", 1, false},
    {"allowedAutorotateToLandscapeRight", "bool", 1, false},
    {"allowedAutorotateToLandscapeLeft", "bool", 1, false},
    {"useOSAutorotation", "bool", 1, false},
    {"use32BitDisplayBuffer", "bool", 1, false},
    {"disableDepthAndStencilBuffers", "bool", 1, true},
    {"defaultIsFullScreen", "bool", 1, false},
    {"defaultIsNativeResolution", "bool", 1, false},
    {"runInBackground", "bool", 1, false},
    {"captureSingleScreen", "bool", 1, false},
    {"Override IPod Music", "bool", 1, false},
    {"Prepare IOS For Recording", "bool", 1, false},
    {"submitAnalytics", "bool", 1, false},
    {"usePlayerLog", "bool", 1, false},
    {"bakeCollisionMeshes", "bool", 1, false},
    {"forceSingleInstance", "bool", 1, false},
    {"resizableWindow", "bool", 1, false},
    {"reservedFlag45", "bool", 1, false},
    {"gpuSkinning", "bool", 1, false},
    {"xboxPIXTextureCapture", "bool", 1, false},
    {"xboxEnableAvatar", "bool", 1, false},
    {"xboxEnableKinect", "bool", 1, false},
    {"xboxEnableKinectAutoTracking", "bool", 1, false},
    {"xboxEnableFitness", "bool", 1, false},
    {"visibleInBackground", "bool", 1, true},
    {"macFullscreenMode", "int", 4, false},
    {"d3d9FullscreenMode", "int", 4, false},
    {"d3d11FullscreenMode", "int", 4, true},
    {"xboxSpeechDB", "unsigned int", 4, false},
    {"xboxEnableHeadOrientation", "bool", 1, false},
    {"xboxEnableGuest", "bool", 1, true},
    {"n3dsDisableStereoscopicView", "bool", 1, false},
    {"n3dsEnableSharedListOpt", "bool", 1, false},
    {"n3dsEnableVSync", "bool", 1, true},
    {"xboxOneResolution", "int", 4, true},
    {"ps3SplashScreen", "PPtr<Texture2D>", 12, false},
    {"videoMemoryForVertexBuffers", "int", 4, false},
    {"psp2PowerMode", "int", 4, false},
    {"psp2AcquireBGM", "bool", 1, true},
    {"wiiUTVResolution", "int", 4, false},
    {"wiiUGamePadMSAA", "int", 4, false},
    {"wiiUSupportsNunchuk", "bool", 1, false},
    {"wiiUSupportsClassicController", "bool", 1, false},
    {"wiiUSupportsBalanceBoard", "bool", 1, false},
    {"wiiUSupportsMotionPlus", "bool", 1, false},
    {"wiiUSupportsProController", "bool", 1, false},
    {"wiiUAllowScreenCapture", "bool", 1, true},
    {"wiiUControllerCount", "int", 4, false},
    {"m_SupportedAspectRatios", "AspectRatios", 5, false},
    {"bundleIdentifier", "string", -1, true},
    {"bundleVersion", "string", -1, true},
    {"preloadedAssets", "vector", -1, false},
    {"metroEnableIndependentInputSource", "bool", 1, false},
    {"metroEnableLowLatencyPresentationAPI", "bool", 1, false},
    {"xboxOneDisableKinectGpuReservation", "bool", 1, true},
    {"virtualRealitySupported", "bool", 1, true},
    {"cloudProjectId", "string", -1, true},
    {"projectName", "string", -1, true},
    {"organizationId", "string", -1, true},
    {"cloudEnabled", "bool", 1, false},
};
}

TEST_F(PlayerSettingsTest, ResetGivesTheDefaultsAndKeepsConstructedFields)
{
    PlayerSettings& settings = Make();
    settings.companyName = "Kyvex";
    settings.m_SupportedAspectRatios.ratio16by9 = false;
    settings.bundleIdentifier = "x";
    settings.targetResolution = 5;
    settings.ResetToDefaults();
    EXPECT_EQ(settings.bundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(settings.bundleVersion, "1.0");
    EXPECT_EQ(settings.defaultScreenWidth, 1024);
    EXPECT_EQ(settings.defaultScreenHeight, 768);
    EXPECT_EQ(settings.defaultScreenWidthWeb, 960);
    EXPECT_EQ(settings.defaultScreenHeightWeb, 600);
    EXPECT_EQ(settings.defaultScreenOrientation, 4);
    EXPECT_EQ(settings.accelerometerFrequency, 60);
    EXPECT_EQ(settings.targetResolution, 0);
    EXPECT_EQ(settings.companyName, "Kyvex");
    EXPECT_FALSE(settings.m_SupportedAspectRatios.ratio16by9);
    EXPECT_TRUE(settings.m_SupportedAspectRatios.others);
}

TEST_F(PlayerSettingsTest, DefaultsStreamTo273BytesEndingWithCloudEnabled)
{
    PlayerSettings& settings = Make();
    std::vector<UInt8> bytes = WriteStream(settings);
    ASSERT_EQ(bytes.size(), 273u);
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(ReadInt(bytes, 4), 4);      // defaultScreenOrientation
    EXPECT_EQ(ReadInt(bytes, 212), 23);   // the bundle identifier's length
    EXPECT_EQ(std::string(bytes.begin() + 216, bytes.begin() + 239), "com.Company.ProductName");
    settings.cloudEnabled = true;
    EXPECT_EQ(WriteStream(settings).back(), 1);
}

// A text starting on a 4-byte boundary is its length, its bytes and zero
// filler up to the next boundary: five bytes take twelve.
TEST_F(PlayerSettingsTest, AFiveByteTextTakesTwelveBytes)
{
    PlayerSettings& settings = Make();
    settings.companyName = "Kyvex";
    settings.productName = "Games";
    const std::vector<UInt8> bytes = WriteStream(settings);
    ASSERT_EQ(bytes.size(), 273u + 2 * 8);
    const size_t company = 24;  // after the first five settings and their filler
    EXPECT_EQ(ReadInt(bytes, company), 5);
    EXPECT_EQ(std::string(bytes.begin() + company + 4, bytes.begin() + company + 9), "Kyvex");
    EXPECT_EQ(std::vector<UInt8>(bytes.begin() + company + 9, bytes.begin() + company + 12), std::vector<UInt8>(3, 0));
    EXPECT_EQ(ReadInt(bytes, company + 12), 5);
    EXPECT_EQ(std::string(bytes.begin() + company + 16, bytes.begin() + company + 21), "Games");

    PlayerSettings& read = Make();
    EXPECT_EQ(ReadStream(bytes, read), bytes.size());
    EXPECT_EQ(read.companyName, "Kyvex");
    EXPECT_EQ(read.productName, "Games");
}

TEST_F(PlayerSettingsTest, SwappedStreamReadsBackTheSameValues)
{
    PlayerSettings& settings = Make();
    settings.companyName = "ACME";
    settings.xboxSpeechDB = 0x01020304;
    settings.cursorHotspot = Vector2f(3.5f, -2.0f);
    settings.preloadedAssets = {ObjectReference{7}, ObjectReference{-9}};
    settings.m_SupportedAspectRatios.ratio5by4 = false;
    const std::vector<UInt8> native = WriteStream(settings);
    const std::vector<UInt8> swapped = WriteStream<PlayerSettings, true>(settings);
    ASSERT_EQ(swapped.size(), native.size());
    EXPECT_EQ(swapped[4 + 3], 4); // defaultScreenOrientation, big-endian

    PlayerSettings& fromNative = Make();
    PlayerSettings& fromSwapped = Make();
    EXPECT_EQ(ReadStream(native, fromNative), native.size());
    EXPECT_EQ(ReadStream<true>(swapped, fromSwapped), swapped.size());
    EXPECT_EQ(WriteStream(fromSwapped), native);
    EXPECT_EQ(WriteStream(fromNative), native);
    EXPECT_EQ(fromSwapped.xboxSpeechDB, 0x01020304u);
    EXPECT_EQ(fromSwapped.preloadedAssets.size(), 2u);
}

TEST_F(PlayerSettingsTest, TypeTreeMatchesTheStoredLayoutNodeForNode)
{
    std::vector<std::string> expected = {"Base PlayerSettings -1"};
    for (const StoredField& field : kStoredFields)
        AddFieldNodes(expected, field);
    TypeTree tree;
    Make().BuildTypeTree(tree, 0);
    EXPECT_EQ(DescribeTypeTree(tree), expected);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 7);
    EXPECT_EQ(std::size(kStoredFields), 87u);
}

TEST_F(PlayerSettingsTest, TargetResolutionIsConvertedInEveryTransferKind)
{
    struct Case { int stored; int inMemory; } cases[] = {{2, 0}, {1, 6}, {3, 3}, {0, 0}, {7, 7}};
    PlayerSettings& defaults = Make();
    TypeTree tree;
    defaults.BuildTypeTree(tree, 0);
    for (const Case& c : cases)
    {
        std::vector<UInt8> bytes = WriteStream(defaults);
        std::memcpy(bytes.data() + kTargetResolutionOffset, &c.stored, 4);
        std::vector<UInt8> swapped = WriteStream<PlayerSettings, true>(defaults);
        const SInt32 swappedValue = SInt32(__builtin_bswap32(UInt32(c.stored)));
        std::memcpy(swapped.data() + kTargetResolutionOffset, &swappedValue, 4);

        PlayerSettings& native = Make();
        ReadStream(bytes, native);
        EXPECT_EQ(native.targetResolution, c.inMemory) << "stream " << c.stored;
        PlayerSettings& fromSwapped = Make();
        ReadStream<true>(swapped, fromSwapped);
        EXPECT_EQ(fromSwapped.targetResolution, c.inMemory) << "swapped " << c.stored;
        PlayerSettings& safe = Make();
        SafeReadObject(tree, bytes, safe);
        EXPECT_EQ(safe.targetResolution, c.inMemory) << "safe " << c.stored;

        PlayerSettings& written = Make();
        written.targetResolution = c.stored;
        EXPECT_EQ(ReadInt(WriteStream(written), kTargetResolutionOffset), c.stored) << "write " << c.stored;
        EXPECT_EQ(written.targetResolution, c.inMemory) << "after write " << c.stored;

        PlayerSettings& walked = Make();
        walked.targetResolution = c.stored;
        PPtrRemapTransfer walk(0, false);
        walked.TransferRemapPPtrs(walk);
        EXPECT_EQ(walked.targetResolution, c.inMemory) << "walk " << c.stored;
    }
}

TEST_F(PlayerSettingsTest, ReferencesAreFilePairsInFilesAndInstanceIDsInCopies)
{
    SameFileMapping mapping;
    PlayerSettings& settings = Make();
    settings.defaultCursor.instanceID = 1005;
    std::vector<UInt8> bytes = WriteWithMapping(settings, &mapping, kReadWriteFromSerializedFile);
    EXPECT_EQ(ReadInt(bytes, kDefaultCursorOffset), 0);
    EXPECT_EQ(ReadInt64(bytes, kDefaultCursorOffset + 4), 5);
    PlayerSettings& read = Make();
    ReadWithMapping(bytes, read, &mapping, kReadWriteFromSerializedFile);
    EXPECT_EQ(read.defaultCursor.instanceID, 1005);
    EXPECT_EQ(read.ps3SplashScreen.instanceID, 0); // path ID 0: no object

    // A memory copy carries the instance ID itself, with a path ID of 0.
    settings.defaultCursor.instanceID = -1240;
    bytes = WriteWithMapping(settings, &mapping, 0);
    EXPECT_EQ(ReadInt(bytes, kDefaultCursorOffset), -1240);
    EXPECT_EQ(ReadInt64(bytes, kDefaultCursorOffset + 4), 0);
    PlayerSettings& copy = Make();
    ReadWithMapping(bytes, copy, &mapping, 0);
    EXPECT_EQ(copy.defaultCursor.instanceID, -1240);
}

TEST_F(PlayerSettingsTest, ReferenceWalkVisitsCursorSplashAndPreloadedAssetsInOrder)
{
    struct Collector : GenerateIDFunctor
    {
        std::vector<SInt32> seen;
        SInt32 GenerateInstanceID(SInt32 instanceID, UInt32) override
        {
            seen.push_back(instanceID);
            return instanceID + 1;
        }
    } collector;
    PlayerSettings& settings = Make();
    settings.defaultCursor.instanceID = 10;
    settings.ps3SplashScreen.instanceID = 20;
    settings.preloadedAssets = {ObjectReference{30}, ObjectReference{40}};
    PPtrRemapTransfer walk(0, true);
    walk.SetGenerateIDFunctor(&collector);
    settings.TransferRemapPPtrs(walk);
    EXPECT_EQ(collector.seen, (std::vector<SInt32>{10, 20, 30, 40}));
    EXPECT_EQ(settings.defaultCursor.instanceID, 11);
    EXPECT_EQ(settings.preloadedAssets[1].instanceID, 41);
}

namespace
{
// Player settings as an older data set stored them: the bundle identifier
// under its former name, and two fields only.
struct OldPlayerSettings
{
    std::string iPhoneBundleIdentifier = "com.example.old";
    int defaultWebScreenWidth = 800;
    static const char* GetTypeString() { return "PlayerSettings"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
        transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
    }
};
}

TEST_F(PlayerSettingsTest, FormerFieldNamesFillTheCurrentFields)
{
    OldPlayerSettings old;
    PlayerSettings& settings = Make();
    SafeReadStored(old, settings);
    EXPECT_EQ(settings.bundleIdentifier, "com.example.old");
    EXPECT_EQ(settings.defaultScreenWidthWeb, 800);
    EXPECT_EQ(settings.bundleVersion, "1.0"); // not stored: keeps its default
}

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace)
{
    struct Case { int path, colorSpace, expectedPath, expectedColorSpace; } cases[] = {
        {7, 5, 3, 1}, {-2, -1, 0, 0}, {2, 1, 2, 1}};
    for (const Case& c : cases)
    {
        PlayerSettings& settings = Make();
        settings.m_RenderingPath = c.path;
        settings.m_ActiveColorSpace = c.colorSpace;
        LogCapture log;
        settings.CheckConsistency();
        EXPECT_EQ(settings.m_RenderingPath, c.expectedPath);
        EXPECT_EQ(settings.m_ActiveColorSpace, c.expectedColorSpace);
        EXPECT_TRUE(log.messages.empty());
    }
}

TEST_F(PlayerSettingsTest, AutorotationQueriesCheckTheOrientation)
{
    PlayerSettings& settings = Make();
    settings.allowedAutorotateToPortraitUpsideDown = false;
    const bool expected[] = {true, false, true, true};
    for (int orientation = 0; orientation < 4; ++orientation)
        EXPECT_EQ(settings.GetAutorotationAllowed(orientation), expected[orientation]) << orientation;
    for (int outside : {4, -1})
    {
        LogCapture log;
        EXPECT_FALSE(settings.GetAutorotationAllowed(outside));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "orientation out of range");
        EXPECT_EQ(log.modes[0], kObjectLogError);
    }
}

TEST_F(PlayerSettingsTest, DesiredColorSpaceNeedsSRGBSupport)
{
    const ActiveColorSpaceHooks saved = GetActiveColorSpaceHooks();
    PlayerSettings& settings = Make();
    settings.m_ActiveColorSpace = 1;
    ActiveColorSpaceHooks hooks = saved;
    hooks.deviceSupportsSRGB = [] { return false; };
    SetActiveColorSpaceHooks(hooks);
    EXPECT_EQ(settings.GetDesiredColorSpace(), 0);
    hooks.deviceSupportsSRGB = [] { return true; };
    SetActiveColorSpaceHooks(hooks);
    EXPECT_EQ(settings.GetDesiredColorSpace(), 1);
    SetActiveColorSpaceHooks(saved);
}

TEST_F(PlayerSettingsTest, TheDefaultCursorGoesToTheCursorStateOnlyAsATexture)
{
    const PlayerStartupServices savedStartup = GetPlayerStartupServices();
    ReleaseCursorState();
    Object* texture = Object::CreateByClassID(kClassID_Texture2D, 0, kMemBaseObject);
    ASSERT_NE(texture, nullptr);
    PlayerSettings& settings = Make();
    settings.cursorHotspot = Vector2f(3, 4);

    // A reference to something that is not a texture, or to nothing, hands nothing over.
    for (int reference : {0, Make().GetInstanceID()})
    {
        settings.defaultCursor.instanceID = reference;
        settings.HandOverDefaultCursor();
        EXPECT_EQ(GetCursorState(), nullptr) << reference;
    }

    // Awake modes 1 and 2 hand it over once a graphics device exists.
    settings.defaultCursor.instanceID = texture->GetInstanceID();
    settings.AwakeAfterLoad(1);
    EXPECT_EQ(GetCursorState(), nullptr) << "no graphics device yet";
    GetPlayerStartupServices().deviceExists = [] { return true; };
    settings.AwakeAfterLoad(0);
    EXPECT_EQ(GetCursorState(), nullptr) << "made from code";
    settings.AwakeAfterLoad(2);
    const CursorState* cursor = GetCursorState();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->defaultTexture, texture->GetInstanceID());
    EXPECT_EQ(cursor->currentTexture, texture->GetInstanceID());
    EXPECT_EQ(cursor->defaultHotSpot, Vector2f(3, 4));
    EXPECT_TRUE(cursor->changed);

    ReleaseCursorState();
    GetPlayerStartupServices() = savedStartup;
    DestroyObjectByInstanceID(texture->GetInstanceID());
}
