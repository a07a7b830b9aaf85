#pragma once
// The programs of a pass: building them from the parsed sub-programs when a
// pass is built (dropping variants the device cannot run), and choosing one
// sub-program per stage for the current keywords at every pass application,
// with a bounded retry when a variant cannot be created and the error
// shader's programs as the last resort.
//
// Threading: main thread.
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Quillform/Program.h"

class Shader;

namespace Quillform
{
struct ParsedProgram;
struct ParsedSubProgram;
struct Pass;

// The caller holds the returned reference. Variants with SHADOWS_NATIVE are
// skipped on devices without native shadow maps; unrecognised program text
// is logged.
Program* BuildProgram(const ParsedProgram& parsed, int stage, int gpuProgramID, PassPropertySet& passProperties,
                      Shader* shader);
SubProgram* BuildSubProgram(const ParsedSubProgram& parsed, PassPropertySet& passProperties);
// Stores a valid program (taking a reference); an invalid one marks the
// pass as having an invalid program.
void AddPassProgram(PassRenderState& state, int stage, Program* program);
// Drops the variants that failed in any stage from every stage.
void FinishPassPrograms(PassRenderState& state);
// Fills `subPrograms` for `keywords`; false when nothing can be drawn (the
// error shader has no program to stand in).
bool ResolvePassPrograms(PassRenderState& state, Shader* shader, Pass& pass, SubProgram* subPrograms[kShaderStageCount],
                         const ShaderKeywordSet& keywords);
} // namespace Quillform
