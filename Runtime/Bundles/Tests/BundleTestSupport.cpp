/*
 * Sets up what a bundle test runs in: the archive file system mounted, a hand-fed download
 * factory, and fresh time, delayed-call and build-settings managers, taken down again after the
 * test. Test data is built from the inside out: FileBytes serializes objects, Archive packs such
 * files together, and Download feeds the packed bytes to a WWW whose reference the fixture holds
 * until TearDown or ReleaseDownload. Frame then moves the delayed calls on by hand.
 */
#include "Runtime/Bundles/Tests/BundleTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Runtime/Bundles/AssetBundleLoading.h"
#include "Runtime/Bundles/AssetBundleManager.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectMemory.h"

template<class TransferFunction>
void TestScript::Transfer(TransferFunction& transfer)
{
    // The base class's fields go first, so the label follows them in the serialized order.
    NamedObject::Transfer(transfer);
    transfer.Transfer(label, "m_Label");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TestScript)

namespace
{
// Entered with the class callbacks, so the test environment registers the
// bundle classes and the script stand-in before the class registry starts.
const bool s_Registered = [] {
    RegisterBundleClasses();
    RegisterClassCallbacks(
        TestScript::kClassID, [] { RegisterClassAfterBase<TestScript, NamedObject>("MonoScript", false); }, nullptr,
        nullptr, nullptr);
    return true;
}();

template<class T>
T* NewManagerObject(int slot)
{
    T* manager = NewObject<T>(kMemBaseObject, 0);
    manager->ResetToDefaults();
    // The fixture keeps the returned pointer as well: TearDown empties the slot and destroys the
    // object itself.
    GetManagerContext().SetManager(slot, manager);
    return manager;
}
}

void BundleTest::SetUp()
{
    LoadingTest::SetUp();
    // The registry is made afresh for each test, while the process's archive
    // redirector mounted itself only into the first one.
    if (!GetFileSystem()->IsMounted(GetAssetBundleFileSystem()))
        GetFileSystem()->Mount(GetAssetBundleFileSystem());
    // Must be in place before a test starts a download, because StartDownload casts what
    // WWW::Create returns to HandFedWWW without a check.
    SetWWWPlatformFactory(HandFedWWW::Make);
    m_Time = NewManagerObject<TimeManager>(kTimeManagerSlot);
    m_DelayedCalls = NewManagerObject<DelayedCallManager>(kDelayedCallManagerSlot);
    m_Settings = NewManagerObject<BuildSettings>(kBuildSettingsSlot);
    m_FrameCount = 0;
}

void BundleTest::TearDown()
{
    for (AssetBundle* bundle : GetAssetBundleManager().GetRegisteredBundles())
        UnloadAssetBundleFiles(*bundle, true);
    for (WWW* www : m_Downloads)
        www->Release();
    m_Downloads.clear();
    // The slots are emptied before the managers are destroyed, so the context is not left pointing
    // at freed objects.
    for (int slot : {int(kTimeManagerSlot), int(kDelayedCallManagerSlot), int(kBuildSettingsSlot)})
        GetManagerContext().SetManager(slot, nullptr);
    DestroyAndFreeObject(m_DelayedCalls);
    DestroyAndFreeObject(m_Time);
    DestroyAndFreeObject(m_Settings);
    SetWWWPlatformFactory(nullptr);
    UpdateStreamedArchives();
    LoadingTest::TearDown();
}

HandFedWWW* BundleTest::StartDownload(const std::string& url, uint32_t crc)
{
    WWW* www = WWW::Create(url.c_str(), nullptr, 0, {}, false, CacheVersion(), crc);
    m_Downloads.push_back(www);
    return static_cast<HandFedWWW*>(www);
}

void BundleTest::ReleaseDownload(WWW* www)
{
    // The download must still be in the list, since erase needs a real element. Taking it out
    // keeps TearDown from releasing the same reference twice.
    m_Downloads.erase(std::find(m_Downloads.begin(), m_Downloads.end(), www));
    www->Release();
}

HandFedWWW* BundleTest::Download(const std::string& url, const std::vector<uint8_t>& bytes, uint32_t crc)
{
    HandFedWWW* www = StartDownload(url, crc);
    www->Arrive(bytes, true);
    www->WaitForArchive();
    return www;
}

std::vector<uint8_t> BundleTest::FileBytes(std::initializer_list<std::pair<SInt64, Object*>> objects,
                                           const SerializedFileWriteOptions& options)
{
    FixtureWriter fixture(options);
    for (const auto& [localID, object] : objects)
        fixture.Add(localID, *object);
    // The counter keeps several files of one test apart: fixture-0.bin, then fixture-1.bin.
    const std::string path = Temp("fixture-" + std::to_string(m_FileCount++) + ".bin");
    // A failed write marks the test as failed but does not stop it; if the file then cannot be
    // opened, the result is an empty vector.
    EXPECT_TRUE(fixture.Write(path));
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> BundleTest::Archive(const std::vector<BundleArchiveFile>& files)
{
    ArchiveBuilder builder;
    builder.compressed = false;
    for (const BundleArchiveFile& file : files)
        builder.files.push_back({file.name, file.bytes});
    return builder.Build();
}

AssetBundle& BundleTest::MakeBundle(const std::string& name, std::vector<std::pair<std::string, Object*>> entries)
{
    AssetBundle& bundle = *static_cast<AssetBundle*>(Object::CreateByClassID(AssetBundle::kClassID, 0, kMemBaseObject));
    bundle.ResetToDefaults();
    bundle.m_AssetBundleName.Set(name.c_str(), kMemString);
    // The end position is only a hint, which suits entries given in key order.
    for (auto& [key, asset] : entries)
        bundle.m_Container.emplace_hint(bundle.m_Container.end(), key, AssetInfo{0, 0, PPtr<Object>(asset)});
    return bundle;
}

void BundleTest::Frame()
{
    // The count moves on before the delayed calls run, so both passes below see the same new frame
    // number, 1 in the first frame.
    ++m_FrameCount;
    Time().SetFrameCount(m_FrameCount);
    m_DelayedCalls->Update(kDelayedCallFrame);
    m_DelayedCalls->Update(kDelayedCallFrame);
}
