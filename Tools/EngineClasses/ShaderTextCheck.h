#pragma once
// The data builder's check of a shader line's text: the engine's own
// shader-language parser reads it as the player will, so that a text the
// player could not read is the line's error, with the parser's messages and
// line numbers, instead of a magenta material at run time.
//
// Threading: main thread only (the parser is not re-entrant).
#include <string>
#include <vector>

#include "Tools/DataBuilder/DataDescription.h"

// True when the parser accepts the text; otherwise false with its errors
// (one "it is not a shader" of line 0 when the parser names none).
bool CheckShaderText(const std::string& text, std::vector<ShaderTextProblem>& problems);
