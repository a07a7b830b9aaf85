#pragma once
// The fixture of the material and immediate-drawing binding tests: the
// script-component fixture plus real Quillform shaders on a recording device
// (with an error shader), the lit test shader, and mesh renderers. Every
// material made during a test, by script or not, is destroyed after it.
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Mono/Bindings/ScriptPassState.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

class ScriptMaterialTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Kyvex::Material::kClassID, &Kyvex::Material::RegisterClass},
                             {Shader::kClassID, &Shader::RegisterClass},
                             {Mesh::kClassID, &Mesh::RegisterClass},
                             {MeshRenderer::kClassID, &MeshRenderer::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        m_Shaders.SetUp();
        GetScriptPassState() = ScriptPassState();
    }

    void TearDown() override
    {
        std::vector<Object*> materials;
        Object::FindObjectsOfType(Kyvex::Material::kClassID, materials, false);
        for (Object* material : materials)
            DestroyObjectByInstanceID(material->GetInstanceID());
        Kyvex::Material::CleanupClass();
        GetScriptPassState() = ScriptPassState();
        m_Shaders.TearDown();
        MonoBehaviourTest::TearDown();
    }

    Shader& Lit() { return m_Shaders.NewShader(MaterialTesting::kLitText); }
    Kyvex::Material& NewMaterial(Shader& shader) { return *Kyvex::Material::CreateMaterial(shader, 0); }
    QuillformTesting::RecordingShaderDevice& Device() { return m_Shaders.device; }

    MeshRenderer& NewRenderer()
    {
        Kyvex::GameObject& gameObject = NewGameObject(true);
        AddComponentsByName(gameObject, "MeshRenderer", nullptr);
        return *gameObject.QueryComponent<MeshRenderer>();
    }

private:
    // The shader fixture, set up and torn down inside this one.
    struct ShaderHost : QuillformTesting::RuntimeShaderTest
    {
        void TestBody() override {}
        using RuntimeShaderTest::SetUp;
        using RuntimeShaderTest::TearDown;
        using RuntimeShaderTest::NewShader;
        using RuntimeShaderTest::device;
    };
    ShaderHost m_Shaders;
};
