#pragma once
// PreloadData: the list a scene's shared-assets file keeps at local
// identifier 1: the objects to load with the scene, in order, and the names
// of the asset bundles whose objects the scene also needs.
// Threading: read on the loading thread while the scene loads; written only
// by its read. Holds references, owns nothing.

#include <string>
#include <vector>

#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class PreloadData : public NamedObject
{
public:
    static constexpr int kClassID = 150;

    PreloadData(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // Object-graph walks skip preload lists.
    bool IsClassFlagSet() const override { return true; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    const std::vector<PPtr<Object>>& GetAssets() const { return m_Assets; }
    void SetAssets(std::vector<PPtr<Object>> assets) { m_Assets = std::move(assets); }
    const std::vector<std::string>& GetDependencies() const { return m_Dependencies; }
    void SetDependencies(std::vector<std::string> names) { m_Dependencies = std::move(names); }

    static void RegisterClass();

private:
    std::vector<PPtr<Object>> m_Assets;        // objects to load with the scene, in order
    std::vector<std::string> m_Dependencies;  // asset-bundle names
};

// Enters the assets module's classes into the class registration; call
// before the class registry is initialised.
void RegisterAssetsClasses();
