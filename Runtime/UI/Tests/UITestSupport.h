#pragma once
// Fixtures of the UI tests: an environment with the object model, the
// camera classes and the UI module registered (the canvas manager lives for
// the whole run), and a fixture that builds UI hierarchies in code on a
// 1136 x 640 screen and destroys them afterwards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

// A tag manager with the sorting layers, installed while alive.
class ScopedSortingLayers
{
public:
    explicit ScopedSortingLayers(const std::vector<SortingLayerEntry>& layers);
    ~ScopedSortingLayers();

private:
    TagManager* m_Tags;
};

class UITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a RectTransform, optionally under a parent.
    Kyvex::GameObject& NewUIObject(const char* name, Kyvex::GameObject* parent = nullptr);
    // An active canvas of the render mode (set before it joins the manager).
    UI::Canvas& NewCanvas(const char* name, UI::CanvasRenderMode mode, Kyvex::GameObject* parent = nullptr,
                          int sortingOrder = 0);
    UI::CanvasGroup& AddGroup(Kyvex::GameObject& gameObject, float alpha, bool ignoreParentGroups = false);
    // The flag has no setter: it changes only by loading stored data.
    static void LoadIgnoreParentGroups(UI::CanvasGroup& group);
    Camera& NewCamera(const char* name, Kyvex::GameObject* parent = nullptr);
    // A game object with a canvas renderer under the parent.
    UI::CanvasRenderer& NewRenderer(const char* name, Kyvex::GameObject& parent);
    // Mesh data with one sub-mesh per entry of (vertex count, index count);
    // reference count 1, which the caller hands on.
    static SharedMeshData* NewMeshData(const std::vector<std::pair<int, int>>& subMeshes);
    // Gives the renderer mesh data of those sub-meshes, with a flat unit box.
    static void GiveMesh(UI::CanvasRenderer& renderer, const std::vector<std::pair<int, int>>& subMeshes);

    static UI::RectTransform& RectOf(Kyvex::GameObject& gameObject);
    static Kyvex::GameObject& ObjectOf(Kyvex::Component& component) { return *component.GetGameObject(); }
    static void SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent);
    // The manager's list, as names.
    static std::vector<std::string> ListedNames();

private:
    std::vector<int> m_Roots;
    PlayerLoopServices m_SavedServices;
};
