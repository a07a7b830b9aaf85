#pragma once
// The graphics device's three built-in shader parameter name tables
// (vectors, matrices, textures) as the property-name registry sees them.
// The device lies below the shaders library; this table holds the device's
// tables from the start (see BuiltinShaderParamNames.h) and lets tests put
// fake tables in their place. Empty hooks make every name plain.
//
// Threading: set once at start-up on the main thread, read on the main
// thread.
#include <cstdint>

enum BuiltinParamKind : uint32_t
{
  kBuiltinParamPlain = 0,
  kBuiltinParamVector = 1,
  kBuiltinParamMatrix = 2,
  kBuiltinParamTexture = 3,
};

struct BuiltinParamNameTable
{
  // Position of `name` in the table, or -1 when it is not there.
  int32_t (*find)(const char* name) = nullptr;
  // The name at `index`, or null when the index is outside the table.
  const char* (*name)(int32_t index) = nullptr;
};

struct BuiltinParamNameHooks
{
  // Makes sure the tables exist / releases them; either may be null.
  void (*ensureTables)() = nullptr;
  void (*releaseTables)() = nullptr;
  BuiltinParamNameTable vectors;
  BuiltinParamNameTable matrices;
  BuiltinParamNameTable textures;
};

// Installs other tables (a copy is kept); empty hooks remove them.
void SetBuiltinParamNameHooks(const BuiltinParamNameHooks& hooks);
// Puts the device's tables back, as at start-up.
void InstallBuiltinParamNameHooks();
const BuiltinParamNameHooks& GetBuiltinParamNameHooks();
