#pragma once
// The engine's raycast module (IRaycast) over the physics scene: the
// closest hit and all hits of a ray through the physics manager, the game
// object a hit stands for, and batch segment casts (one broad overlap of
// the whole batch, then each segment against the shapes whose boxes it
// touches; every candidate shape is tested, however many the batch meets).
// Created and registered at physics start-up, before the kit; without a
// scene nothing is hit.
// Threading: main thread; all-hits results are copied out before the next query.
#include "Runtime/Player/ModuleInterfaces.h"

class PhysXRaycast : public IRaycast
{
public:
    size_t BatchIntersect(const dynamic_array<RaySegment>& segments, dynamic_array<RaySegmentHit>& hits, uint32_t mask,
                          bool staticOnly, int queryTriggerInteraction) const override;
    bool Raycast(const Ray& ray, uint32_t mask, int queryTriggerInteraction, RaycastHit& hit, float distance) override;
    void RaycastAll(const Ray& ray, uint32_t mask, int queryTriggerInteraction, dynamic_array<RaycastHit>& hits,
                    float distance) override;
    Kyvex::GameObject* GetHitObjectGameObject(const RaycastHit& hit) const override;
};

void CreatePhysXRaycast();
void DestroyPhysXRaycast();
