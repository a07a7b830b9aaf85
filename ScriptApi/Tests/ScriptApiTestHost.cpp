#include "ScriptApi/Tests/ScriptApiTestHost.h"

#include <gtest/gtest.h>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Testing/ManagedCaseTables.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

// The collector scans stacks conservatively and keeps its memory until the
// process ends: no fake stacks, no leak checks.
extern "C" const char* __asan_default_options()
{
    // AddressSanitizer finds this function by its C name at startup; ASAN_OPTIONS can still
    // override both settings. Fake stacks would move locals off the real stack, where a
    // conservative scan could miss the references they hold.
    return "detect_leaks=0:detect_stack_use_after_return=0";
}

namespace
{
ScriptingImagePtr LoadManagedAssembly(const char* fileName)
{
    return LoadTestAssembly(BuildTreePath(KYVEX_MANAGED_DIR), fileName);
}

class ScriptApiRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once, and googletest then runs no tests.
        ASSERT_TRUE(ScriptingStartRuntime(BuildTreePath(KYVEX_MANAGED_DIR)));
        RegisterAllInternalCalls();
        RegisterScriptApiTestBindings();
        RegisterHierarchyTestBindings();
        RegisterRenderingTestBindings();
        RegisterPhysicsTestBindings();
        ScriptingImagePtr engine = LoadManagedAssembly("KyvexEngine.dll");
        ScriptingImagePtr tests = LoadManagedAssembly("KyvexEngineTests.dll");
        ScriptingSetLoadedImages({engine, tests});
        ASSERT_TRUE(ScriptingBindEngineImage(engine));
    }
    // The runtime is left running: it cannot restart.
};

// The initializer registers the environment before main runs. Googletest owns the object and
// deletes it, so nothing here may.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ScriptApiRuntimeEnvironment);
}

std::string RunCaseTable(const char* suite)
{
    return RunManagedCaseTable("KyvexEngineTests.dll", "KyvexEngineTests", suite);
}

// Comparing with an empty string makes googletest print the whole report on a mismatch, one line
// per failed case. A new table needs its own line here to run.
TEST(ScriptApi, EngineObject) { EXPECT_EQ(RunCaseTable("ObjectCases"), ""); }
TEST(ScriptApi, VectorsAndMathf) { EXPECT_EQ(RunCaseTable("VectorCases"), ""); }
TEST(ScriptApi, QuaternionAndMatrix) { EXPECT_EQ(RunCaseTable("RotationCases"), ""); }
TEST(ScriptApi, ColorRectBoundsPlane) { EXPECT_EQ(RunCaseTable("ShapeCases"), ""); }
TEST(ScriptApi, ValueTypeTexts) { EXPECT_EQ(RunCaseTable("TextCases"), ""); }
TEST(ScriptApi, SerializedEvents) { EXPECT_EQ(RunCaseTable("EventCases"), ""); }
TEST(ScriptApi, DeclarationAttributes) { EXPECT_EQ(RunCaseTable("DeclarationCases"), ""); }
TEST(ScriptApi, AttributeHelperEngine) { EXPECT_EQ(RunCaseTable("AttributeCases"), ""); }
TEST(ScriptApi, GameObjectsAndTransforms) { EXPECT_EQ(RunCaseTable("HierarchyCases"), ""); }
TEST(ScriptApi, InputAndDebug) { EXPECT_EQ(RunCaseTable("ServiceCases"), ""); }
TEST(ScriptApi, NetworkValueTypes) { EXPECT_EQ(RunCaseTable("NetworkCases"), ""); }
TEST(ScriptApi, StackTracesAndEngineExceptions) { EXPECT_EQ(RunCaseTable("TraceCases"), ""); }
TEST(ScriptApi, RectTransform) { EXPECT_EQ(RunCaseTable("RectCases"), ""); }
TEST(ScriptApi, CoroutineSupportAndUnhandledExceptions) { EXPECT_EQ(RunCaseTable("CoroutineCases"), ""); }
TEST(ScriptApi, CamerasDisplaysAndComputeBuffers) { EXPECT_EQ(RunCaseTable("CameraCases"), ""); }
TEST(ScriptApi, MeshesTexturesAndMaterials) { EXPECT_EQ(RunCaseTable("MeshTextureCases"), ""); }
TEST(ScriptApi, GraphicsAndLayers) { EXPECT_EQ(RunCaseTable("GraphicsCases"), ""); }
TEST(ScriptApi, PhysicsQueriesCollidersAndParticles) { EXPECT_EQ(RunCaseTable("PhysicsCases"), ""); }
TEST(ScriptApi, SocialRecords) { EXPECT_EQ(RunCaseTable("SocialRecordCases"), ""); }
TEST(ScriptApi, GameCenterPlatform) { EXPECT_EQ(RunCaseTable("GameCenterCases"), ""); }
TEST(ScriptApi, DownloadsBundlesLogHandlersAndDeviceFacts) { EXPECT_EQ(RunCaseTable("DownloadCases"), ""); }
