#pragma once
// Shared by the bundle tests: a stand-in for the script asset class, a
// download whose bytes the test hands over, bundle files written with the
// engine's serialization writer and packed into streamed archives, and a
// test base with the managers downloads and checks use (delayed calls,
// time, build settings) that unloads every bundle a test left loaded.

#include <string>
#include <vector>

#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Runtime/Bundles/AssetBundle.h"
#include "Runtime/Downloads/Tests/HandFedWWW.h"
#include "Runtime/Downloads/WWW.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/TimeManager.h"

// Stands in for the script asset class (class 115): a labelled named object.
class TestScript : public Labelled<NamedObject>
{
public:
    static constexpr int kClassID = 115;
    using Labelled::Labelled;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
};

// One file of a bundle archive: its name and its bytes.
struct BundleArchiveFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

class BundleTest : public LoadingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A download of the given bytes, handed over in one batch and ended.
    HandFedWWW* Download(const std::string& url, const std::vector<uint8_t>& bytes, uint32_t crc = 0);
    // A download fed nothing yet.
    HandFedWWW* StartDownload(const std::string& url, uint32_t crc = 0);
    // Drops the test's reference to a download before the test ends.
    void ReleaseDownload(WWW* www);
    // The serialized-file bytes of the objects at their local IDs.
    std::vector<uint8_t> FileBytes(std::initializer_list<std::pair<SInt64, Object*>> objects,
                                   const SerializedFileWriteOptions& options = SerializedFileWriteOptions());
    // A stored archive of the files.
    static std::vector<uint8_t> Archive(const std::vector<BundleArchiveFile>& files);
    // A bundle template named `name` whose container holds the given
    // (key, asset) entries, each with an empty preload slice.
    AssetBundle& MakeBundle(const std::string& name, std::vector<std::pair<std::string, Object*>> entries);

    TimeManager& Time() { return *m_Time; }
    // One frame of the delayed-call passes that follow Update and LateUpdate.
    void Frame();
    BuildSettings& Settings() { return *m_Settings; }

private:
    std::vector<WWW*> m_Downloads;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
    BuildSettings* m_Settings = nullptr;
    int m_FrameCount = 0;
    int m_FileCount = 0;
};
