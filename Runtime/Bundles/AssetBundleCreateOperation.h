#pragma once
// AssetBundleCreateOperation: the asynchronous creation of an asset bundle
// from bytes in memory, which script code waits on through its
// AssetBundleCreateRequest. It refers to the bundle once made, and carries
// whether the bundle is to be checked for compatibility (runtime version,
// class layouts, script types) when it loads.
//
// Threading: reference counting from any thread; the bundle reference and
// the flag are set and read on the main thread.
#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Bundles/AssetBundle.h"
#include "Runtime/Objects/PPtr.h"

class AssetBundleCreateOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }

    // Null until made, and once the bundle is gone.
    AssetBundle* GetAssetBundle() const { return m_AssetBundle; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void SetCompatibilityChecks(bool checks) { m_CompatibilityChecks = checks; }
    // The creation finished (with a bundle, or none after a failure).
    void Complete(AssetBundle* bundle)
    {
        m_AssetBundle = bundle;
        m_Done = true;
    }

private:
    PPtr<AssetBundle> m_AssetBundle;
    bool m_CompatibilityChecks = true;
    bool m_Done = false;
};
