#pragma once
// The conditional part of the GLSL preprocessor, run at build time on the
// GLSL of one shader variant and stage, so that the stored program text
// holds only the lines that variant compiles: #if, #ifdef, #ifndef, #elif,
// #else and #endif are decided from the macros given and those the text
// #defines (or #undefs) on the way, and disappear; #define and #undef lines
// and all other lines of the branches taken are kept for the device's
// compiler. Conditions are integer expressions of literals, macro names (an
// undefined name is 0, a defined one its value, which must be an integer)
// and defined(NAME), with ! - * / % + - < > <= >= == != && || and parentheses.
// A conditional that reads an extension macro (GL_ and a name, GL_ES
// apart) is the device's to decide: it stays, directives and all branches,
// with what is inside it decided as everywhere else.
//
// Threading: any thread.
#include <map>
#include <string>

// `glsl` is one directive or statement a line. False (with an error naming
// the line) for a malformed or unbalanced conditional. Where the text marks
// its lines' origins ("#line <n> <source>" before a line, as a #programs
// line's composed GLSL does), `where`, when given, gets the origin of the
// line at fault (of the #if left open; {0, -1} when there is no mark).
struct GLSLLine
{
    int line = 0;
    int source = -1;
};
bool ResolveGLSLConditionals(const std::string& glsl, std::map<std::string, std::string> macros, std::string& out,
                             std::string& error, GLSLLine* where = nullptr);
