#pragma once
// Fixtures of the lighting tests: the object model with game objects,
// transforms and the lighting classes registered once for the process, and
// a fixture that makes lights and reflection probes on game objects and
// destroys them afterwards.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbe.h"

class LightSceneTest : public ::testing::Test
{
protected:
    void TearDown() override;
    // An enabled light of `type` on an active game object at `position`, rotated by `rotation`.
    Light& NewLight(int type, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity());
    // An enabled reflection probe on an active game object at `position`.
    ReflectionProbe& NewProbe(const Vector3f& position);

private:
    std::vector<int> m_GameObjects;
};
