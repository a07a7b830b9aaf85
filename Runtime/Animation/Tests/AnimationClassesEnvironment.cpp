// The animation module's classes (with the object model's) in the class
// registry for the whole run, as the engine's start-up registers them.
#include <gtest/gtest.h>

#include "Runtime/Animation/Module/AnimationModule.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
class AnimationClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterObjectModelClasses();
        RegisterAnimationModuleClasses();
        InitializeClassRegistry();
    }
};

testing::Environment* const gAnimationClasses = testing::AddGlobalTestEnvironment(new AnimationClassesEnvironment);
} // namespace
