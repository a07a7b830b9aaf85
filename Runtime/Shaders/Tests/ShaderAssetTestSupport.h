#pragma once
// Fixtures of the shader asset tests: the object model with the shader
// asset classes and the material class, a double behind the one parse call
// that returns hand-built runtime shaders keyed by text, a pass-application
// recorder, and a fixture that provides the error shader.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// One pass of a hand-built shader: its "LIGHTMODE" name ("" for none), kind
// and whether its programs came out valid (the builder's real passes are
// made from shader text; these stand for them in the asset's own tests).
struct PassRecipe
{
  const char* lightMode = "";
  int kind = Quillform::kPassNormal;
  bool valid = true;
};

struct SubShaderRecipe
{
  std::vector<PassRecipe> passes;
  int lod = 100;
  std::map<std::string, std::string> tags{};
};

// What the parse double answers for a text: the declared name, and the
// sub-shaders (no runtime shader at all when `parses` is false). A
// dependency named here is resolved through FindDependencyShader during the
// parse, as the real parse resolves fallbacks.
struct ShaderRecipe
{
  std::string name;
  bool parses = true;
  std::vector<SubShaderRecipe> subShaders;
  Quillform::NamedDependencies dependencies;
  std::string resolveDuringParse; // a shader name looked up while parsing
};

Quillform::RuntimeShader* BuildRecipeRuntimeShader(const ShaderRecipe& recipe);

// The double's table (text -> recipe) and what it saw.
struct ParseDouble
{
  std::map<std::string, ShaderRecipe> recipes;
  std::map<std::string, int> parses; // per declared name
  std::vector<std::string> namesSeenAfterNestedParse;
  int lastRenderer = -1;
};
ParseDouble& Parses();

// A pass application as the recorder saw it.
struct AppliedPass
{
  const Quillform::Pass* pass;
  std::string keywords;
  int passIndex;
};
std::vector<AppliedPass>& AppliedPasses();


// Collects logged messages with their mode and instance ID while alive.
class LoggedMessages
{
public:
  LoggedMessages();
  ~LoggedMessages();
  struct Entry
  {
    std::string text;
    int mode;
    int instanceID;
  };
  std::vector<Entry> entries;
};

class ShaderAssetTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A new object of class T, destroyed at the end of the test.
  template<class T>
  T& New()
  {
    T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(object.GetInstanceID());
    return object;
  }
  // A shader made from `text`, whose recipe is entered first.
  Shader& NewShader(const std::string& text, const ShaderRecipe& recipe);
  Shader& ErrorShader() { return *m_ErrorShader; }
  // A script mapper in the manager context's slot for the test.
  ScriptMapper& NewScriptMapper();
  void Destroy(Object& object);

private:
  Shader* m_ErrorShader = nullptr;
  std::vector<int> m_Objects;
};
