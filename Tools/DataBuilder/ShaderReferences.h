#pragma once
// What a shader-language text says about names, read without parsing the
// whole language: the name the text gives itself (`Shader "<name>"`) and the
// shaders it refers to by name, which the player looks up among the shader's
// stored dependencies: its `Fallback "<name>"`, each `Dependency "<what>" =
// "<name>"` and each `UsePass "<name>/<PASS>"`. Keywords are matched in any
// letter case, as the shader language reads them; comments (nested as the
// language nests them) and quoted texts (the GLSL programs among them) are
// skipped.
//
// Threading: any thread (pure functions).
#include <string>
#include <vector>

// The name the text gives itself; empty when it does not start (after any
// comments) with `Shader "<name>"`.
std::string ShaderNameOf(const std::string& text);

// The names of the shaders the text refers to, in the order they appear,
// each once.
std::vector<std::string> ShaderReferencesOf(const std::string& text);
