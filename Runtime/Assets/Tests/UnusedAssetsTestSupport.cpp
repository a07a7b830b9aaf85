#include "Runtime/Assets/Tests/UnusedAssetsTestSupport.h"

#include <pthread.h>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistration.h"

std::atomic<int> DestroyedObjects::count{0};
// Stays true until a destruction is recorded on another thread.
std::atomic<bool> DestroyedObjects::onMainThreadOnly{true};

namespace
{
// Not atomic like the counters, so reading it has to wait until the deleting thread has stopped
// recording. A later destruction overwrites the name.
char s_OtherThreadName[16] = {};
}

void DestroyedObjects::Reset()
{
    count = 0;
    onMainThreadOnly = true;
    s_OtherThreadName[0] = '\0';
}

void DestroyedObjects::Record()
{
    ++count;
    if (Thread::CurrentThreadIsMainThread())
        return;
    onMainThreadOnly = false;
    pthread_getname_np(pthread_self(), s_OtherThreadName, sizeof s_OtherThreadName);
}

std::string DestroyedObjects::OtherThreadName()
{
    return s_OtherThreadName;
}

void LoadsWhenWalked::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    ReferenceHolder::TransferRemapPPtrs(transfer);
    // Makes a new object in the middle of the walk, which is what the collection has to detect.
    Object::CreateByClassID(TestAsset::kClassID, 0, kMemBaseObject);
}

namespace
{
template<class T>
void RegisterStandIn(const char* name, int baseClassID)
{
    // A class that already owns the ID is left in place, and HasStandIn then returns false.
    if (!FindClassInfo(T::kClassID))
        RegisterClassInfo(T::kClassID, baseClassID, name, int(sizeof(T)), ProduceObjectOfClass<T>, false);
}

void RegisterTestClasses()
{
    RegisterStandIn<TestAsset>("CollectionTestAsset", kClassID_EditorExtension);
    RegisterStandIn<TestReferrer>("CollectionTestReferrer", kClassID_Component);
    RegisterStandIn<TestGameManager>("CollectionTestManager", kClassID_EditorExtension);
    RegisterStandIn<TestTexture2D>("Texture2D", kClassID_EditorExtension);
    RegisterStandIn<TestAssetBundle>("AssetBundle", kClassID_EditorExtension);
    RegisterStandIn<TestResourceManager>("ResourceManager", kClassID_EditorExtension);
    RegisterStandIn<TestMonoBehaviour>("MonoBehaviour", kClassID_Component);
    RegisterStandIn<LoadsWhenWalked>("CollectionTestLoadsWhenWalked", kClassID_EditorExtension);
}

// Registered through the class callbacks so that the test environment's
// class-registry start-up (which runs them) includes these classes.
const bool s_TestAssetsRegistered = [] {
    // One callback under TestAsset's ID registers all eight classes.
    RegisterClassCallbacks(TestAsset::kClassID, RegisterTestClasses, nullptr, nullptr, nullptr);
    return true;
}();
}

void UnusedAssetsTest::SetUp()
{
    LoadingTest::SetUp();
    // Finishes deletions left over from before, so they cannot add to the count reset below.
    ShutdownBatchDelete();
    DestroyedObjects::Reset();
}

void UnusedAssetsTest::TearDown()
{
    // Puts default hooks back first, so later teardown does not call into a test's fake.
    SetUnusedAssetsScriptingHooks(UnusedAssetsScriptingHooks());
    ShutdownBatchDelete();
    LoadingTest::TearDown();
}

// Compares the factory, not just the ID, since another class may be registered under the same ID.
template<class T>
bool HasStandIn()
{
    const ClassInfo* info = FindClassInfo(T::kClassID);
    return info && info->factory == &ProduceObjectOfClass<T>;
}

// The template is defined only in this source file, so each class the tests ask about needs an
// instantiation here to link.
template bool HasStandIn<TestAsset>();
template bool HasStandIn<TestReferrer>();
template bool HasStandIn<TestGameManager>();
template bool HasStandIn<TestTexture2D>();
template bool HasStandIn<TestAssetBundle>();
template bool HasStandIn<TestResourceManager>();
template bool HasStandIn<TestMonoBehaviour>();
template bool HasStandIn<LoadsWhenWalked>();
