#pragma once
// Prints a parsed Quillform shader and an error list as indented text, for
// quillform-dump.
#include <cstdio>
#include <functional>
#include <string>

#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/ShaderErrors.h"

void PrintParsedShader(FILE* out, const Quillform::ParsedShader& shader);
// One line per entry: "(<place>) message", warnings marked; the place of a
// line of the text is "line N" or what `place` names it.
void PrintShaderErrors(FILE* out, const Quillform::ShaderErrors& errors,
                       const std::function<std::string(int line)>& place = nullptr);
