// The class flag that object-graph walks skip a class by: set for textures
// (not procedural ones), meshes, scripts, bundles, preload lists, the
// resource index and the tag and network managers; clear for the others.
#include "Classes/App/EngineModules.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/RuntimeInitialize.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

namespace
{
class EngineClassFlagsTest : public StartupTest
{
};

TEST_F(EngineClassFlagsTest, OnlyTheSkippedClassesSetTheClassFlag)
{
    RunWithFreshEngine([&] {
        RuntimeInitialize();
        InstallEngineModules();
        RegisterAllClasses();
        InitializeClassRegistry();
        CallClassInitCallbacks();
        struct Case
        {
            int classID;
            bool skipped;
        };
        const Case cases[] = {{28, true},   {89, true},  {84, true},   {117, true},  {186, false}, {43, true},
                              {115, true},  {142, true}, {150, true},  {147, true},  {78, true},   {149, true},
                              {21, false},  {1, false},  {4, false},   {83, false},  {33, false},  {49, false}};
        for (const Case& c : cases)
        {
            Object* object = Object::CreateByClassID(c.classID, 0, kMemBaseObject);
            ASSERT_NE(object, nullptr) << c.classID;
            EXPECT_EQ(object->IsClassFlagSet(), c.skipped) << ClassIDToName(c.classID);
            DeleteSingleObject(object);
        }
    });
}
}
