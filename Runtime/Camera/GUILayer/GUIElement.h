#pragma once
// GUIElement: the abstract base of the legacy screen-space GUI components
// (class 133): flat images (GUITexture) drawn over a camera's picture by its
// GUILayer. The Transform places an element: world x, y are its centre in
// viewport fractions of the camera's pixel rect, world scale x, y its size
// in those fractions, local z its depth order (higher z on top).
//
// Enabled elements register by instance ID in the GUIElementRegistry through
// a pending list: changes are applied at the next GUILayer::Render, so an
// element enabled since then is not yet found by hit tests.
//
// Threading: main thread. Ownership: the registry lives from the GUILayer
// class initialisation to its clean-up.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/Behaviour.h"

class GUIElement : public Behaviour
{
public:
    static constexpr int kClassID = 133;

    GUIElement(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // Pixels relative to the camera rect (its x and y are not used).
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Inside on the left and bottom edges, outside on the right and top.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
    // The Transform's local z: the depth order.
    float GetDepth() const;

    void AddToManager() override;
    void RemoveFromManager() override;
};

struct GUIElementRegistry
{
    struct Change
    {
        uint8_t add; // 1 add, 0 remove
        int32_t instanceID;
    };
    std::set<int32_t> elements; // instance IDs, ascending
    std::vector<Change> pending;  // arrival order

    void ApplyPending();
};

void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();
GUIElementRegistry* GetGUIElementRegistry();

// floor(e + 0.5): the pixel edge both GUI draws snap to.
int RoundGUIEdge(float edge);
