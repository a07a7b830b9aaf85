#pragma once
// GUILayer: the camera component (class 92) that draws every enabled GUI
// element over the camera's picture after the scene, in depth order, and
// finds the element under a screen point for scripts. Layer 2 elements are
// drawn but never hit.
// Threading: main thread.
#include <cstdint>

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/Behaviour.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
public:
    static constexpr int kClassID = 92;
    static constexpr uint32_t kNeverHitLayers = 1u << 2;

    GUILayer(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // The element registry's lifetime.
    static void InitializeClass();
    static void CleanupClass();
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the pending registrations and draws the elements of the
    // camera's culling mask with sRGB writes off.
    void Render();
    // The element at screen position (x, y), or null.
    GUIElement* HitTest(float x, float y);
    // The element of the registry at `point` (pixels relative to `cameraRect`)
    // on the layers of `mask`: the greatest depth, the lowest ID among equals.
    static GUIElement* HitTestAt(const Vector2f& point, const Rectf& cameraRect, uint32_t mask);

private:
    Camera* GetCamera() const;
};

// The camera render's GUI step: the camera's GUI layer when it has an enabled one.
void RenderCameraGUILayer(Camera& camera);
