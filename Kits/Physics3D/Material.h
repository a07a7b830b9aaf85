#pragma once
// A surface material: friction, restitution and how each combines with the
// other shape's. Created by Physics (at most 65535 live at once); shapes
// refer to it without owning it.
// Threading: main thread, not during a simulate/fetchResults window.
#include <algorithm>
#include <cstdint>

#include "Kits/Physics3D/Foundation.h"

namespace physics3d
{
class Physics;

class Material : public KitObject
{
public:
    // Each setter refuses a non-finite or out-of-range value through the
    // error callback and keeps the old one.
    void setStaticFriction(float friction);    // >= 0
    void setDynamicFriction(float friction);   // >= 0
    void setRestitution(float restitution);    // [0, 1]
    void setFrictionCombineMode(int32_t mode);     // CombineMode
    void setRestitutionCombineMode(int32_t mode);  // CombineMode
    float getStaticFriction() const { return m_StaticFriction; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    float getRestitution() const { return m_Restitution; }
    int32_t getFrictionCombineMode() const { return m_FrictionCombine; }
    int32_t getRestitutionCombineMode() const { return m_RestitutionCombine; }
    void release();

    // The combine of this material with itself (both shapes of a contact
    // made of it, the common case), kept up to date by the setters.
    float getSelfCombinedFriction() const { return m_SelfCombinedFriction; }
    float getSelfCombinedRestitution() const { return m_SelfCombinedRestitution; }

    // Bullet's own combine multiplies the two objects' friction (held to
    // 10 at most) and restitution. Objects made only of the physics
    // object's first material (the one shapes get by default) may leave the
    // combine to Bullet when factors exist whose products are exactly this
    // material's combine with itself: then true, with the factors.
    bool combinesByBulletsProduct(float& friction, float& restitution) const;
    // Counts every change that may change how an object's contacts combine
    // (a material made, changed or released, a shape's material changed);
    // scenes look again at their actors when it moved.
    static uint64_t CombineChanges() { return sCombineChanges; }
    static void CombineChanged() { ++sCombineChanges; }

    // The combined value of two materials' coefficients under the mode that
    // wins: the larger mode number of the two. Inline: it runs for every new
    // contact point.
    static float Combine(float a, int32_t modeA, float b, int32_t modeB)
    {
        switch (std::max(modeA, modeB))
        {
            case kCombineMin: return std::min(a, b);
            case kCombineMultiply: return a * b;
            case kCombineMax: return std::max(a, b);
            default: return 0.5f * (a + b);
        }
    }

private:
    friend class Physics;
    Material(Physics& physics, float staticFriction, float dynamicFriction, float restitution);
    ~Material() = default;
    void combinedWithSelfChanged();
    Physics& m_Physics;
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    int32_t m_FrictionCombine = kCombineAverage;
    int32_t m_RestitutionCombine = kCombineAverage;
    float m_SelfCombinedFriction = 0.0f;
    float m_SelfCombinedRestitution = 0.0f;
    // The factors of the combine with itself; valid when m_ExactProduct.
    float m_ProductFriction = 0.0f;
    float m_ProductRestitution = 0.0f;
    bool m_ExactProduct = false;
    static inline uint64_t sCombineChanges = 0;  // main thread only
};
} // namespace physics3d
