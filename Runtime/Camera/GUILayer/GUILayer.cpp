/*
 * Draws the registered GUI elements over a camera's picture and finds the topmost one under a
 * point. Render brings the registry up to date, sorts by depth and draws, while the hit tests read
 * the registry as the last update left it. Both resolve the instance IDs anew on each call, so
 * elements that no longer exist drop out, and both filter by the layers of a mask. The class's
 * initialisation and clean-up create and destroy the shared registry.
 */
#include "Runtime/Camera/GUILayer/GUILayer.h"

#include <algorithm>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer/GUIElement.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
bool OnMask(const GUIElement& element, uint32_t mask)
{
    const Kyvex::GameObject* gameObject = element.GetGameObject();
    return gameObject != nullptr && (mask & (1u << (gameObject->GetLayer() & 31))) != 0;
}

GUIElement* ResolveElement(int32_t instanceID)
{
    return InstanceIDToObjectOfClass<GUIElement>(instanceID);
}
} // namespace

void GUILayer::RegisterClass() { RegisterClassAfterBase<GUILayer, Behaviour>("GUILayer", false); }

void GUILayer::InitializeClass() { CreateGUIElementRegistry(); }

void GUILayer::CleanupClass() { DestroyGUIElementRegistry(); }

Camera* GUILayer::GetCamera() const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}

void GUILayer::Render()
{
    GUIElementRegistry* registry = GetGUIElementRegistry();
    if (registry == nullptr)
        return;
    // Applied before the early return below, so the pending list is emptied even when there is no
    // camera or nothing to draw.
    registry->ApplyPending();
    Camera* camera = GetCamera();
    if (registry->elements.empty() || camera == nullptr)
        return;
    std::vector<GUIElement*> elements;
    for (int32_t id : registry->elements)
        if (GUIElement* element = ResolveElement(id))
            elements.push_back(element);
    // Ascending depth draws the higher elements later, and so on top.
    std::sort(elements.begin(), elements.end(),
              [](const GUIElement* a, const GUIElement* b) { return a->GetDepth() < b->GetDepth(); });
    const uint32_t mask = camera->GetCullingMask();
    const Rectf rect = camera->GetPixelRect();
    GfxDevice& device = GetGfxDevice();
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (GUIElement* element : elements)
        if (OnMask(*element, mask))
            element->RenderGUIElement(rect);
    device.SetSRGBWrite(srgb);
}

GUIElement* GUILayer::HitTestAt(const Vector2f& point, const Rectf& cameraRect, uint32_t mask)
{
    GUIElementRegistry* registry = GetGUIElementRegistry();
    if (registry == nullptr)
        return nullptr;
    GUIElement* kept = nullptr;
    float keptDepth = 0.0f;
    for (int32_t id : registry->elements)
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr || !OnMask(*element, mask) || !element->HitTest(point, cameraRect))
            continue;
        const float depth = element->GetDepth();
        // The null test lets a first element at a negative depth be kept, although keptDepth
        // starts at 0. The strict comparison leaves the earlier, lower ID in place on a tie.
        if (kept == nullptr || depth > keptDepth)
        {
            kept = element;
            keptDepth = depth;
        }
    }
    return kept;
}

GUIElement* GUILayer::HitTest(float x, float y)
{
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(x, y, camera->GetNear()));
    if (v.x < 0 || v.x >= 1 || v.y < 0 || v.y >= 1)
        return nullptr;
    // Elements are placed in the camera's pixel rect, so the point is too:
    // scaled by the screen's size it would miss what a camera covering only
    // part of the screen draws under it.
    const Rectf rect = camera->GetPixelRect();
    // In a rect 400 by 300, the viewport point (0.5, 0.25) becomes (200, 75). Clearing the
    // kNeverHitLayers bit turns a culling mask of 7 into 3.
    return HitTestAt(Vector2f(rect.width * v.x, rect.height * v.y), rect,
                     camera->GetCullingMask() & ~kNeverHitLayers);
}

void RenderCameraGUILayer(Camera& camera)
{
    Kyvex::GameObject* gameObject = camera.GetGameObject();
    auto* layer = gameObject != nullptr ? gameObject->QueryComponent<GUILayer>() : nullptr;
    if (layer != nullptr && layer->IsAddedToManager())
        layer->Render();
}
