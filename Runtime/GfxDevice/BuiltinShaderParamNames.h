#pragma once
// The fixed names of the engine state that the device feeds to every GPU
// program, in four ordered tables whose positions are the built-in indices:
// per-object matrices (computed at each draw), matrices, vectors and texture
// environments. Matrices and vectors also answer to a few alias names.
//
// The lookup index is built once, process-wide, before the property-name
// registry interns any name (the shaders library, above the device, puts
// these tables in the registry's hook table) and freed at clean-up.
//
// Threading: build, lookups and destroy on the main thread.
#include <cstdint>

constexpr int kBuiltinPerObjectMatrixCount = 6;

// Builds the lookup index unless it exists; DestroyBuiltinParamNameIndex
// frees it. Lookups before the build find nothing.
void BuildBuiltinParamNameIndex();
void DestroyBuiltinParamNameIndex();

// Exact, case-sensitive lookups; `index` is written only when found.
bool FindBuiltinPerObjectMatrix(const char* name, int& index);
bool FindBuiltinVector(const char* name, int& index);
bool FindBuiltinMatrix(const char* name, int& index);
bool FindBuiltinTexEnv(const char* name, int& index);

// The table name at `index` (never an alias); null outside the table.
const char* GetBuiltinPerObjectMatrixName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinTexEnvName(int index);

// Where a program takes one per-object matrix (filled by the device at each
// draw, not from material properties). Index -1: the program has none.
struct BuiltinMatrixParam
{
  int32_t index = -1;          // GPU location or offset
  int16_t rows = 0;
  int16_t columns = 0;
  int32_t constantBuffer = 0;  // 0 the global set; else the constant buffer's position in its list + 1
};

// When `name` is a per-object matrix, stores the place in its entry of
// `entries` (per-object matrix order) and returns true.
bool SetBuiltinPerObjectMatrixParam(BuiltinMatrixParam entries[kBuiltinPerObjectMatrixCount], const char* name,
                                    int index, int rows, int columns, int32_t constantBuffer);
