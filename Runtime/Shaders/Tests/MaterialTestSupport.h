#pragma once
// Fixtures of the material tests: real Quillform shaders on the recording
// device (with its error shader), a lit test shader, materials destroyed
// after each test, and linear colour space for a scope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"

namespace MaterialTesting
{
inline int32_t Name(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

// Renders in linear colour space while alive.
struct LinearColorSpace
{
  LinearColorSpace() : saved(GetActiveColorSpaceHooks())
  {
    ActiveColorSpaceHooks hooks;
    hooks.getPlayerSettingsColorSpace = [](int& space) {
      space = kLinearColorSpace;
      return true;
    };
    hooks.deviceSupportsSRGB = [] { return true; };
    SetActiveColorSpaceHooks(hooks);
  }
  ~LinearColorSpace() { SetActiveColorSpaceHooks(saved); }
  ActiveColorSpaceHooks saved;
};

// A shader with a colour, a float read by a render state, a plain float and
// a texture.
inline const std::string kLitText = "Shader \"Test/Lit\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1)\n"
                             "_Z (\"z\", Float) = 4\n_Gloss (\"g\", Float) = 0.5\n_MainTex (\"t\", 2D) = \"white\" {} }\n"
                             "SubShader { Tags { \"Queue\" = \"Transparent\" } " +
                             QuillformTesting::SimplePass("ZTest [_Z]") + "} }";

class MaterialTest : public QuillformTesting::RuntimeShaderTest
{
protected:
  void TearDown() override
  {
    for (auto id = m_Owned.rbegin(); id != m_Owned.rend(); ++id)
      DestroyObjectByInstanceID(*id);
    Kyvex::Material::CleanupClass();
    GetGlobalShaderState().keywords.Reset();
    RuntimeShaderTest::TearDown();
  }
  // Destroyed at the end of the test, the last first.
  void Own(int instanceID) { m_Owned.push_back(instanceID); }
  Kyvex::Material& Keep(Kyvex::Material* material)
  {
    Own(material->GetInstanceID());
    return *material;
  }
  Kyvex::Material& NewMaterial(Shader& shader) { return Keep(Kyvex::Material::CreateMaterial(shader, 0)); }
  Shader& Lit() { return NewShader(kLitText); }
  const float* SheetVector(Kyvex::Material& material, const char* name)
  {
    const Quillform::PropertySheet* sheet = material.GetPropertySheet();
    return sheet->GetVector(sheet->FindVector(Name(name)));
  }

private:
  std::vector<int> m_Owned;
};
} // namespace MaterialTesting
