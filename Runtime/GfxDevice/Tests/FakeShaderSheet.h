#pragma once
// A small stand-in for the shaders library's services: names intern in
// order of first use (built-in vector, matrix and texture names with their
// kind bits, as the property-name registry gives them), and property values
// live in three sources (the given sheet, the global sheet, the built-in
// values) searched built-ins first for built-in names, else sheet then
// global. Installed into the device's shader service table for the life of
// the object.
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/ShaderServices.h"

class FakeShaderSheet
{
public:
  // A texture environment: its texture, or 0 for the default of its dimension.
  struct TexEnv
  {
    TextureID texture = 0;
  };
  static constexpr TextureID kDefaultTexture = 99;

  // One source's values, kept in insertion order (their positions).
  template <typename T> using Values = std::vector<std::pair<int32_t, T>>;
  struct Source
  {
    Values<float> floats;
    Values<std::array<float, 4>> vectors;
    Values<Matrix4x4f> matrices;
    Values<TexEnv> textures;
    Values<ComputeBufferID> buffers;
  };

  FakeShaderSheet()
  {
    BuildBuiltinParamNameIndex();
    sActive = this;
    ShaderServiceHooks hooks;
    hooks.initPropertyName = &Init;
    hooks.lookupFloatProperty = [](const Quillform::PropertySheet* sheet, const GlobalShaderState*, int32_t name,
                                   PropertySource& source) {
      const float* value = sActive->Find(&Source::floats, sheet, name, source);
      return value != nullptr ? *value : 0.0f;
    };
    hooks.lookupVectorProperty = [](const Quillform::PropertySheet* sheet, const GlobalShaderState*, int32_t name,
                                    PropertySource& source) -> const float* {
      const std::array<float, 4>* value = sActive->Find(&Source::vectors, sheet, name, source);
      return value != nullptr ? value->data() : nullptr;
    };
    hooks.lookupMatrixProperty = [](const Quillform::PropertySheet* sheet, const GlobalShaderState*, int32_t name,
                                    PropertySource& source) -> const Matrix4x4f* {
      return sActive->Find(&Source::matrices, sheet, name, source);
    };
    hooks.lookupTextureProperty = [](const Quillform::PropertySheet* sheet, const GlobalShaderState*, int32_t name,
                                     int, PropertySource& source) {
      TexEnv* env = sActive->Find(&Source::textures, sheet, name, source);
      return reinterpret_cast<Quillform::TexEnv*>(env != nullptr ? env : &sActive->defaultEnv);
    };
    hooks.lookupBufferProperty = [](const Quillform::PropertySheet* sheet, const GlobalShaderState*, int32_t name,
                                    PropertySource& source) -> const ComputeBufferID* {
      return sActive->Find(&Source::buffers, sheet, name, source);
    };
    hooks.prepareTextureID = [](Quillform::TexEnv& env, int unit, int sampler, GfxTextureBinding& out) {
      const TexEnv& fake = reinterpret_cast<const TexEnv&>(env);
      out = {unit, sampler, fake.texture != 0 ? fake.texture : kDefaultTexture};
    };
    SetShaderServiceHooks(hooks);
  }
  ~FakeShaderSheet()
  {
    SetShaderServiceHooks({});
    sActive = nullptr;
  }

  // The sheet handed to PrepareValues.
  const Quillform::PropertySheet* Sheet() const { return reinterpret_cast<const Quillform::PropertySheet*>(&sheet); }
  int32_t Name(const char* name)
  {
    int32_t index = -1;
    Init(&index, name);
    return index;
  }

  Source sheet, global, builtin;
  TexEnv defaultEnv;

private:
  static void Init(int32_t* cell, const char* name)
  {
    std::map<std::string, int32_t>& names = sActive->m_Names;
    if (auto found = names.find(name); found != names.end())
    {
      *cell = found->second;
      return;
    }
    int table = -1;
    int32_t index = 0;
    if (FindBuiltinVector(name, table))
      index = static_cast<int32_t>(0x40000000u | static_cast<uint32_t>(table));
    else if (FindBuiltinMatrix(name, table))
      index = static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(table));
    else if (FindBuiltinTexEnv(name, table))
      index = static_cast<int32_t>(0xC0000000u | static_cast<uint32_t>(table));
    else
      index = sActive->m_NextPlain++;
    names.emplace(name, index);
    *cell = index;
  }

  template <typename T>
  T* Find(Values<T> Source::*member, const Quillform::PropertySheet* given, int32_t name, PropertySource& source)
  {
    source = {};
    if (name == -1)
    {
      source.kind = kPropertySourceNoName;
      return nullptr;
    }
    const bool builtinName = (static_cast<uint32_t>(name) & 0xC0000000u) != 0;
    const std::pair<Source*, PropertySourceKind> order[] = {
        {builtinName ? &builtin : nullptr, kPropertySourceBuiltin},
        {given == Sheet() ? &sheet : nullptr, kPropertySourceSheet},
        {&global, kPropertySourceGlobal},
    };
    for (const auto& [from, kind] : order)
    {
      if (from == nullptr)
        continue;
      Values<T>& values = from->*member;
      for (size_t i = 0; i < values.size(); ++i)
        if (values[i].first == name)
        {
          // Built-in values sit at their table position.
          const int32_t position = kind == kPropertySourceBuiltin ? (name & 0x3FFFFFFF) : static_cast<int32_t>(i);
          source = {position, kind};
          return &values[i].second;
        }
    }
    return nullptr;
  }

  std::map<std::string, int32_t> m_Names;
  int32_t m_NextPlain = 0;
  static inline FakeShaderSheet* sActive = nullptr;
};
