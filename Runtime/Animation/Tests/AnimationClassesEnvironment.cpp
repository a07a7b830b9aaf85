// The animation module's classes (with the object model's, and the
// transforms, the lighting classes, renderers, materials and meshes as
// animated components, and stand-ins of a script and a rigid body that
// receive the Animator's root motion) in the class registry for the
// whole run, as the engine's start-up registers them.
#include <gtest/gtest.h>

#include "Runtime/Animation/Module/AnimationModule.h"
#include "Runtime/Animation/Tests/Animator/AnimatorMessageRecorder.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
class AnimationClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterObjectModelClasses();
        RegisterAnimationModuleClasses();
        RegisterTransformClasses();
        RegisterLightingClasses();  // a native component with plain and nested float fields to animate
        RegisterRendererClasses();  // renderers whose visibility culls legacy animation
        RegisterClassCallbacks(Kyvex::Material::kClassID, Kyvex::Material::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(Mesh::kClassID, Mesh::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(Sprite::kClassID, Sprite::RegisterClass, nullptr, nullptr, nullptr);  // sprite reference fields
        AnimatorMessageRecorder::RegisterClass();  // a script handling the Animator's messages
        // A rigid body consuming the Animator's built-in root motion.
        RegisterClassCallbacks(animatortest::RootMotionBodyStandIn::kClassID, animatortest::RootMotionBodyStandIn::RegisterClass,
                               nullptr, nullptr, nullptr);
        InitializeClassRegistry();
    }
};

testing::Environment* const gAnimationClasses = testing::AddGlobalTestEnvironment(new AnimationClassesEnvironment);
} // namespace
