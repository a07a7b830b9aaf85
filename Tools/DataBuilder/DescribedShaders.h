#pragma once
// The shaders family: `shader <local ID> <name> <shader file> [dependencies
// <local ID>...]` lines, each a shader text file (its includes composed,
// Tools/DataBuilder/ShaderSourceText.h) written as a baked Shader object,
// after the file's meshes; materials are objects of the file. Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

bool ParseShaderStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool WriteDescribedShaders(FileBuild& build, std::string& error);
