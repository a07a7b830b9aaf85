// Build-time decisions of GLSL conditionals: which branch each condition
// takes, macros defined and undefined on the way, and the lines kept.
#include "Tools/DataBuilder/GLSLConditionals.h"

#include <gtest/gtest.h>

TEST(GLSLConditionals, TheBranchesTakenAreKeptAndTheConditionalsGo)
{
    const struct
    {
        const char* glsl;
        std::map<std::string, std::string> macros;
        const char* expected;
    } cases[] = {
        {"#ifdef A\na\n#else\nb\n#endif\n", {{"A", "1"}}, "a\n"},
        {"#ifndef A\na\n#else\nb\n#endif\n", {{"A", "1"}}, "b\n"},
        {"#if X == 2\nx2\n#elif X > 2\nbig\n#else\nsmall\n#endif\n", {{"X", "3"}}, "big\n"},
        {"#if defined(A) || defined B\nab\n#endif\n", {{"B", ""}}, "ab\n"},
        {"#if !defined(A) && (1 + 2 * 3 == 7) && 7 % 4 == 3 && -2 < 0\nyes\n#endif\n", {}, "yes\n"},
        {"#if UNDEFINED\nno\n#endif\n", {}, ""},
        // Macros the text defines count from their line on, and are kept.
        {"#define M 2\n#if M >= 2\nm\n#endif\n#undef M\n#ifdef M\nstill\n#endif\n", {}, "#define M 2\nm\n#undef M\n"},
        {"#define F(x) (x)\n#ifdef F\nf\n#endif\n", {}, "#define F(x) (x)\nf\n"},
        // A branch inside a dropped one is dropped whatever its condition.
        {"#ifdef A\n#if 1\nin\n#endif\n#else\nout\n#endif\n", {}, "out\n"},
        {"#if 0\n#elif 1\none\n#elif 1\ntwo\n#endif\n", {}, "one\n"},
        {"#if 0\n#define D 1\n#endif\n#ifdef D\nd\n#endif\n", {}, ""},
        // An extension the device may have: its conditional stays.
        {"#ifdef GL_EXT_lod\n#ifdef A\na\n#endif\nlod\n#else\nbias\n#endif\n", {{"A", "1"}},
         "#ifdef GL_EXT_lod\na\nlod\n#else\nbias\n#endif\n"},
        {"#if defined(GL_ES) && 1\nes\n#endif\n", {{"GL_ES", "1"}}, "es\n"},
    };
    for (const auto& c : cases)
    {
        std::string out, error;
        EXPECT_TRUE(ResolveGLSLConditionals(c.glsl, c.macros, out, error)) << c.glsl << error;
        EXPECT_EQ(out, c.expected) << c.glsl;
    }
}

TEST(GLSLConditionals, UnbalancedOrMalformedConditionalsAreRefused)
{
    const struct
    {
        const char* glsl;
        const char* error;
    } cases[] = {
        {"#if 1\n", "an #if is not closed"},
        {"#else\n", "#else without an #if"},
        {"#endif\n", "#endif without an #if"},
        {"#if 1 +\n#endif\n", "#if 1 +: a value is missing"},
        {"#if 4 / 0\n#endif\n", "#if 4 / 0: division by zero"},
        {"#if 1 2\n#endif\n", "#if 1 2: unexpected '2'"},
        {"#if 0\n#elif GL_EXT_x\n#endif\n", "#elif GL_EXT_x: only an #if that the device decides may have an #elif that it decides"},
    };
    for (const auto& c : cases)
    {
        std::string out, error;
        EXPECT_FALSE(ResolveGLSLConditionals(c.glsl, {}, out, error)) << c.glsl;
        EXPECT_EQ(error, c.error) << c.glsl;
    }
}
