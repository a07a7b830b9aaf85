/*
 * Queues the enabling and disabling of screen-space elements by instance ID and tests whether a
 * point lies in an element's rectangle. The changes reach the set only when ApplyPending runs, and
 * while no registry exists they are dropped. An element without a Transform counts as depth 0.
 */
#include "Runtime/Camera/GUILayer/GUIElement.h"

#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
GUIElementRegistry* gRegistry = nullptr;
}

void GUIElement::RegisterClass() { RegisterClassAfterBase<GUIElement, Behaviour>("GUIElement", true); }

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

float GUIElement::GetDepth() const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

void GUIElement::AddToManager()
{
    if (gRegistry != nullptr)
        gRegistry->pending.push_back({1, GetInstanceID()});
}

void GUIElement::RemoveFromManager()
{
    if (gRegistry != nullptr)
        gRegistry->pending.push_back({0, GetInstanceID()});
}

void GUIElementRegistry::ApplyPending()
{
    // Replaying in arrival order lets the last change win: add then remove leaves the ID out, and
    // repeating either does no harm.
    for (const Change& change : pending)
        if (change.add)
            elements.insert(change.instanceID);
        else
            elements.erase(change.instanceID);
    pending.clear();
}

void CreateGUIElementRegistry()
{
    if (gRegistry == nullptr)
        gRegistry = new GUIElementRegistry;
}

void DestroyGUIElementRegistry()
{
    delete gRegistry;
    gRegistry = nullptr;
}

GUIElementRegistry* GetGUIElementRegistry() { return gRegistry; }

// Halves go upward for negatives too: 2.5 gives 3 and -2.5 gives -2.
int RoundGUIEdge(float edge) { return int(std::floor(edge + 0.5f)); }
