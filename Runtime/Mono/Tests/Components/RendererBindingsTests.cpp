// The renderer bindings over a mesh renderer and the skybox bindings,
// driven from script code (RendererBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Hands wrappers of natively made renderers, skyboxes and materials to static script methods, then
// checks the returned text, the native object's state, or both. Components sit on game objects
// from the base fixture, while materials are created on their own and deleted by the test that
// made them. Several tests delete a native object while keeping its wrapper, to see how a binding
// treats a script object with nothing behind it. The shader test works on global keyword state
// instead of an object.
class RendererBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Kyvex::Material::kClassID, &Kyvex::Material::RegisterClass},
                             {Mesh::kClassID, &Mesh::RegisterClass},
                             {MeshRenderer::kClassID, &MeshRenderer::RegisterClass},
                             {Skybox::kClassID, &Skybox::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    // The material belongs to the caller, who must pass it to DeleteSingleObject. ResetToDefaults
    // comes before the name is set, and the name is what the scripts report back.
    static Kyvex::Material& NewMaterial(const char* name)
    {
        auto* material = static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
        material->ResetToDefaults();
        material->SetName(name);
        return *material;
    }
};

TEST_F(RendererBindingsTest, SharedMaterialSlotsSortingAndBounds)
{
    Kyvex::GameObject& gameObject = NewGameObject(true);
    AddComponentsByName(gameObject, "MeshRenderer", nullptr);
    auto* renderer = gameObject.QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // As a signed 16-bit value 0xFFFF is -1, the "order -1" expected below. A binding that lost
    // the sign would report 65535.
    renderer->SetSortingOrder(static_cast<int16_t>(0xFFFF));
    Kyvex::Material& a = NewMaterial("A");
    Kyvex::Material& b = NewMaterial("B");
    // Setting slot 0 keeps the other two; two elements leave two slots, the
    // missing material none.
    EXPECT_EQ(CallStaticForString("RendererCalls", "Slots",
                                  {ScriptingWrapperFor(renderer), ScriptingWrapperFor(&a), ScriptingWrapperFor(&b)}),
              "first none then B then A then B NullReferenceException 'material array is null' order -1 layer 0 "
              "enabled False size 0");
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    // An ID of 0 marks an empty slot: the slot exists and counts towards the two, but holds no
    // material.
    EXPECT_EQ(renderer->GetMaterial(1), 0);
    DeleteSingleObject(&a);
    DeleteSingleObject(&b);
}

TEST_F(RendererBindingsTest, ThreeSlotsStayWhenTheFirstIsReplaced)
{
    Kyvex::GameObject& gameObject = NewGameObject(true);
    AddComponentsByName(gameObject, "MeshRenderer", nullptr);
    auto* renderer = gameObject.QueryComponent<MeshRenderer>();
    Kyvex::Material& a = NewMaterial("A");
    Kyvex::Material& b = NewMaterial("B");
    // The slots must exist before the unchecked setter fills them. They go from A, A, A to B, A,
    // A; a setter that replaced the whole array would leave a count of 1.
    renderer->SetMaterialCount(3);
    for (int slot = 0; slot < 3; ++slot)
        renderer->SetMaterialUnchecked(a.GetInstanceID(), slot);
    CallStatic("RendererCalls", "SetFirst", {ScriptingWrapperFor(renderer), ScriptingWrapperFor(&b)});
    ASSERT_EQ(renderer->GetMaterialCount(), 3);
    EXPECT_EQ(renderer->GetMaterial(0), b.GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1), a.GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(2), a.GetInstanceID());
    DeleteSingleObject(&a);
    DeleteSingleObject(&b);
}

TEST_F(RendererBindingsTest, SkyboxMaterialIsStoredByReferenceAndAGoneSkyboxRaises)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Skybox::"), 2u);
    Kyvex::GameObject& gameObject = NewGameObject(true);
    AddComponentsByName(gameObject, "Skybox", nullptr);
    auto* skybox = gameObject.QueryComponent<Skybox>();
    ASSERT_NE(skybox, nullptr);
    Kyvex::Material& sky = NewMaterial("Sky");
    Kyvex::Material& gone = NewMaterial("Gone");
    // The wrapper has to be taken while the material is alive. Deleting the material afterwards
    // leaves a script object without a native one.
    ScriptingObjectPtr goneWrapper = ScriptingWrapperFor(&gone);
    DeleteSingleObject(&gone);
    // A material wrapper whose native object is gone stores none.
    EXPECT_EQ(CallStaticForString("SkyboxCalls", "Material", {ScriptingWrapperFor(skybox), ScriptingWrapperFor(&sky), goneWrapper}),
              "none then Sky then none then none");
    skybox->SetMaterial(&sky);
    // The same script method succeeds on a living skybox, so the exception further down comes from
    // the missing native object and not from the method itself.
    EXPECT_EQ(CallStaticForString("SkyboxCalls", "Gone", {ScriptingWrapperFor(skybox)}), "Sky");

    // Created without a game object, so it can be deleted alone, with no owner left holding a dead
    // component.
    auto& loose = *static_cast<Skybox*>(Object::CreateByClassID(Skybox::kClassID, 0, kMemBaseObject));
    ScriptingObjectPtr looseWrapper = ScriptingWrapperFor(&loose);
    DeleteSingleObject(&loose);
    EXPECT_EQ(CallStaticForString("SkyboxCalls", "Gone", {looseWrapper}), "NullReferenceException");
    DeleteSingleObject(&sky);
}

TEST_F(RendererBindingsTest, ShaderPropertyIDsKeywordsAndLookups)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Shader::"), 6u);
    EXPECT_EQ(CallStaticForString("ShaderCalls", "Properties"), "-1 True True True find True");
    // Fetching the keyword natively gives the index under which the global state is checked; the
    // script is passed only the on or off value.
    const int keyword = GetOrCreateShaderKeyword("KYVEX_SCRIPT_KEYWORD");
    bool enable = true;
    // A value type goes to the script method by address, whereas an object is passed as its own
    // pointer. The variable must therefore outlive the call, and can be changed and reused for the
    // next one.
    CallStatic("ShaderCalls", "Keyword", {&enable});
    EXPECT_TRUE(GetGlobalShaderState().keywords.IsEnabled(keyword));
    enable = false;
    CallStatic("ShaderCalls", "Keyword", {&enable});
    // Switching off is checked as well, since a binding that ignored its argument and enabled the
    // keyword each time would pass the first half.
    EXPECT_FALSE(GetGlobalShaderState().keywords.IsEnabled(keyword));
}
} // namespace
