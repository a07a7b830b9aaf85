// The material bindings and the renderers' own material instances over real
// shaders, driven from script code (MaterialBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/ScriptMaterialTestSupport.h"

namespace
{
using MaterialBindingsTest = ScriptMaterialTest;

// The exact counts catch a binding that was added or dropped without its counterpart; change them
// together with the registration.
TEST_F(MaterialBindingsTest, RegistersEveryMember)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Material::"), 18u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Renderer::"), 12u);
}

TEST_F(MaterialBindingsTest, PropertiesTagsAndPassesThroughNamesAndIDs)
{
    // The shader from Lit has one pass, which is the "passes 1" at the end of the expected text.
    Kyvex::Material& material = NewMaterial(Lit());
    EXPECT_EQ(CallStaticForString("MaterialCalls", "Properties", {ScriptingWrapperFor(&material)}),
              "1,2,3,4 3 True False texture True tag fallback Transparent shader Test/Lit passes 1");
}

TEST_F(MaterialBindingsTest, SetPassRecordsTheShaderAndBindingsAndRefusesPassesOutOfRange)
{
    Shader& lit = Lit();
    Kyvex::Material& material = NewMaterial(lit);
    // The name is set because the refusal message quotes it.
    material.SetName("Glass");
    LogCapture log;
    // With one pass the only valid index is 0, so -1 and 1 are the nearest values on either side.
    // Neither may leave a shader in the recorded state.
    for (int pass : {-1, 1})
    {
        EXPECT_EQ(CallStaticForString("MaterialCalls", "Pass", {ScriptingWrapperFor(&material), &pass}), "False");
        EXPECT_EQ(GetScriptPassState().shader, 0);
    }
    std::vector<std::string> texts;
    // Only the text up to the first line break is compared; an entry without one is kept whole,
    // because find then returns npos and substr takes everything.
    for (const CapturedLog& entry : log.Entries())
        texts.push_back(entry.text.substr(0, entry.text.find('\n')));
    EXPECT_THAT(texts, ::testing::ElementsAre(
                           "Trying to access pass -1, but material 'Glass' subshader (0) has only 1 valid passes.",
                           "Trying to access pass 1, but material 'Glass' subshader (0) has only 1 valid passes."));
    // The index goes to the script call by address, so it needs a variable that outlives the call.
    int pass = 0;
    EXPECT_EQ(CallStaticForString("MaterialCalls", "Pass", {ScriptingWrapperFor(&material), &pass}), "True");
    // The state holds the shader's instance ID, while the channel bindings are a pointer into the
    // parsed shader. That pointer is why the parse below has to clear the state.
    EXPECT_EQ(GetScriptPassState().shader, lit.GetInstanceID());
    EXPECT_NE(GetScriptPassState().channels, nullptr);
    EXPECT_THAT(Device().appliedPrograms, ::testing::Contains("plain"));
    // Parsed again, the shader's old passes (and their bindings) are gone.
    InstallScriptPassStateServices();
    // Setting the same source again is enough: the text is unchanged, but the parsed passes are
    // replaced, so a pointer kept from before would dangle.
    lit.SetScript(lit.GetScript(), false);
    EXPECT_EQ(GetScriptPassState().channels, nullptr);
    EXPECT_EQ(GetScriptPassState().parsed, nullptr);
}

TEST_F(MaterialBindingsTest, MaterialsFromAMaterialAShaderOrSource)
{
    Shader& lit = Lit();
    Kyvex::Material& source = NewMaterial(lit);
    source.SetName("Source");
    // A colour given to this material alone shows that creating from a material copies its values:
    // 0.5,0.25,0,1 must come back from the new one.
    source.SetColor(MaterialTesting::Name("_Color"), ColorRGBAf(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(CallStaticForString("MaterialCalls", "Create", {ScriptingWrapperFor(&source), ScriptingWrapperFor(&lit)}),
              "Source True 0.5,0.25,0,1 Test/Lit NullReferenceException NullReferenceException");
    // Two passes are written into the source so that the "2" in the result can come only from
    // parsing this text, not from the one-pass shader used elsewhere.
    const std::string text = "Shader \"Script/Made\" { SubShader { " + QuillformTesting::SimplePass("") +
                             QuillformTesting::SimplePass("") + "} }";
    EXPECT_EQ(CallStaticForString("MaterialCalls", "FromSource", {ScriptingStringNew(text.c_str())}), "Script/Made 2");
}

// Read twice, the first slot's instance is one copy, which is then also the
// shared material; a renderer without materials gets a copy of the
// standard material.
TEST_F(MaterialBindingsTest, MaterialInstancesAreMadeOncePerRenderer)
{
    MeshRenderer& renderer = NewRenderer();
    Kyvex::Material& shared = NewMaterial(Lit());
    shared.SetName("Rock");
    renderer.SetMaterialCount(1);
    // The slot stores an instance ID, not a pointer, and it is filled natively so that no instance
    // exists before the script first reads it.
    renderer.SetMaterialUnchecked(shared.GetInstanceID(), 0);
    EXPECT_EQ(CallStaticForString("MaterialCalls", "Instances", {ScriptingWrapperFor(&renderer)}),
              "shared Rock Rock (Instance) same True shared True all 1 True");
    // Reading the instance has replaced the slot's content, so the renderer no longer refers to
    // the shared material.
    EXPECT_NE(renderer.GetMaterial(0), shared.GetInstanceID());

    MeshRenderer& empty = NewRenderer();
    EXPECT_EQ(CallStaticForString("MaterialCalls", "Instances", {ScriptingWrapperFor(&empty)}),
              "shared none Hidden/InternalErrorShader (Instance) same True shared True all 1 True");
    // The read also created the slot: the count went from none to 1.
    EXPECT_EQ(empty.GetMaterialCount(), 1);
}

// Three slots cover the two cases that can go wrong together: the same material in slots 0 and 2,
// and slot 1 left unset, which gets a copy of the error shader's material.
TEST_F(MaterialBindingsTest, MaterialsInstancesEverySlot)
{
    MeshRenderer& renderer = NewRenderer();
    Kyvex::Material& a = NewMaterial(Lit());
    a.SetName("A");
    renderer.SetMaterialCount(3);
    renderer.SetMaterialUnchecked(a.GetInstanceID(), 0);
    renderer.SetMaterialUnchecked(a.GetInstanceID(), 2);
    EXPECT_EQ(CallStaticForString("MaterialCalls", "AllSlots", {ScriptingWrapperFor(&renderer)}),
              "A (Instance);Hidden/InternalErrorShader (Instance);A (Instance); True");
    // Both copies are named "A (Instance)", so only their IDs can show that each slot got its own
    // and that the copy was not shared between equal slots.
    EXPECT_NE(renderer.GetMaterial(0), renderer.GetMaterial(2));
}
} // namespace
