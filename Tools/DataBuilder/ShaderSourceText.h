#pragma once
// The script text a description's shader line stores: the shader-language
// file, composed at build time so that shaders share their GLSL instead of
// repeating it. Two directives, each on a line of its own, are replaced
// before the text is stored (the stored text is plain shader language):
//
//   #include "<file>"
//       the file's text, itself composed (paths relative to the including
//       file's folder; at most 16 levels deep, a file never includes itself);
//   #programs "<file.glsl>" [<NAME>[=<value>]...]
//   #variants [gles3:|gles:] <keywords> | <keywords> | ...   (zero or more lines)
//       the pass's "vp" and "fp" programs: one GLSL ES 3.00 ("gles3") and one
//       GLSL ES 1.00 ("gles") sub-program per combination of one alternative
//       of each #variants line (the first line varies slowest; `_` is the
//       alternative without keywords; a line marked gles3: or gles: counts for
//       that version only; a file of #variants lines may be included in
//       their place). Each sub-program carries its keywords and a program
//       text: the version line (3.00 only), then an "#ifdef VERTEX" and an
//       "#ifdef FRAGMENT" block, each the NAMEs' #define lines (the
//       program's code may use their values) and the GLSL file composed, without its
//       comments, indentation and blank lines, with its conditionals decided
//       (GLSLConditionals.h) for that stage (VERTEX or FRAGMENT defined), the
//       variant's keywords and the NAMEs (1 or the value) defined, GL_ES 1
//       and __VERSION__ 300 or 100. The "fp" programs are the "!!GLES3" and
//       "!!GLES" halves that the device pairs with the vertex program.
//
// Each stage's lines keep their files' line numbers for the compiler: a
// "// sources: 0 <file>, 1 <file>" line numbers the GLSL files (0 the
// #programs line's, the others as #include lines name them from its folder)
// and "#line <n> <source>" directives stand where a line is not the one
// after the line before it, so a compile error "1:12(5)" is line 12 of
// source 1.
//
// Threading: any thread (reads files only).
#include <string>
#include <vector>

// Where a line of the composed text comes from: the file (as composed, from
// the path given) and its line there, from 1.
struct ShaderTextLine
{
    std::string file;
    int line = 0;
};

// The composed text of the shader file at path; false (with an error that
// names the file and line) when a file cannot be read, the shader file is
// empty or a directive is malformed. `origins`, when given, gets the origin
// of each line of the text, the first line first (a #programs line's
// programs all come from that line).
bool ReadShaderText(const std::string& path, std::string& text, std::string& error,
                    std::vector<ShaderTextLine>* origins = nullptr);
