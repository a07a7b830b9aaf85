#pragma once
// Prints a parsed Quillform shader and an error list as indented text, for
// quillform-dump.
#include <cstdio>

#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/ShaderErrors.h"

void PrintParsedShader(FILE* out, const Quillform::ParsedShader& shader);
// One line per entry: "(line N) message", warnings marked.
void PrintShaderErrors(FILE* out, const Quillform::ShaderErrors& errors);
