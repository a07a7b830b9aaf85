#pragma once
// Classes for the unused-asset collection tests: assets and components that
// hold a list of object references (walked by the collector's reference
// transfer), stand-ins for the classes the collection singles out by class
// ID (bundles, resource lists, script components), and a count of the
// objects destroyed together with the threads that destroyed them.
//
// The stand-ins are registered only when the engine has not registered the
// real class; tests that need one skip otherwise (HasStandIn).
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

struct DestroyedObjects
{
    static std::atomic<int> count;
    static std::atomic<bool> onMainThreadOnly;  // false once any object died elsewhere
    static void Reset();
    static void Record();
    // The name of the last thread other than the main one that destroyed an
    // object (read it once that thread has been joined).
    static std::string OtherThreadName();
};

// Counts its own destruction.
struct DestructionRecorder
{
    virtual ~DestructionRecorder() { DestroyedObjects::Record(); }
};

template<class Base, int ID>
class ReferenceHolder : public Base, public DestructionRecorder
{
public:
    static constexpr int kClassID = ID;
    using Base::Base;
    int GetClassID() const override { return ID; }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override
    {
        Base::TransferRemapPPtrs(transfer);
        transfer.Transfer(references, "m_References");
    }
    void Refer(const Object& object) { references.push_back(PPtr<Object>(&object)); }

    std::vector<PPtr<Object>> references;
};

typedef ReferenceHolder<EditorExtension, 311> TestAsset;           // an asset
typedef ReferenceHolder<Kyvex::Component, 312> TestReferrer;       // a component
typedef ReferenceHolder<EditorExtension, 313> TestGameManager;     // a manager
typedef ReferenceHolder<EditorExtension, 28> TestTexture2D;        // never walked
typedef ReferenceHolder<EditorExtension, 142> TestAssetBundle;     // never unloaded
typedef ReferenceHolder<EditorExtension, 147> TestResourceManager; // a container
typedef ReferenceHolder<Kyvex::Component, 114> TestMonoBehaviour;  // a script component

// An asset whose reference walk makes a new object, as a walk that loads would.
class LoadsWhenWalked : public ReferenceHolder<EditorExtension, 314>
{
public:
    using ReferenceHolder::ReferenceHolder;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
};

// Whether the class ID is registered with this file's stand-in class.
template<class T>
bool HasStandIn();

// The base of these tests: objects an earlier test queued for deletion are
// freed before counting starts, and everything queued is freed at the end;
// the scripting hooks are removed.
class UnusedAssetsTest : public LoadingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An object as the collection sees it: stored (persistent) or made in code.
    template<class T>
    static T& New(bool stored, unsigned hideFlags = 0)
    {
        T& object = MakeTemplate<T>("");
        object.SetPersistentFlag(stored);
        object.SetHideFlags(hideFlags);
        return object;
    }
};
