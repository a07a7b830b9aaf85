#pragma once
// Shared fixtures of the renderer tests: the classes registered once per
// process, a probe component that records the visibility messages of its
// game object, a mesh renderer that runs a hook while the update list is
// walked, and a fixture that makes game objects and frees them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/BoundsRenderer.h"
#include "Runtime/Objects/GameObject.h"

class VisibilityProbe : public Kyvex::Component
{
public:
    static constexpr int kClassID = 305;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    std::vector<std::string> received;
};

class HookedMeshRenderer : public MeshRenderer
{
public:
    static constexpr int kClassID = 306;
    using MeshRenderer::MeshRenderer;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    void UpdateRenderer() override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
        MeshRenderer::UpdateRenderer();
    }
    std::function<void()> onUpdate;
    int updates = 0;
};

class RendererTest : public ::testing::Test
{
protected:
    void TearDown() override;
    // An active game object with a Transform and the named components.
    Kyvex::GameObject& NewGameObject(const char* componentClass, const char* second = nullptr);
    template<class T>
    T& Get(Kyvex::GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentOfClass(T::kClassID));
    }
    // A mesh whose sub-mesh s spans (s, s, s) .. (s + 1, s + 1, s + 1).
    Mesh& NewMeshWithSubMeshes(int count, const char* name = "Mesh");

private:
    std::vector<int> m_Objects;
};
