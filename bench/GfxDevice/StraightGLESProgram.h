#pragma once
// The program of a benchmark's straight-to-GL baseline: a vertex and a
// fragment text compiled and linked on the current context, the named
// attributes bound to locations 0, 1, ... in order. Returns 0 when the
// program does not link. Thread of the current context; the caller owns
// the program.
#include <GLES3/gl3.h>

#include <initializer_list>

inline GLuint CompileStraightProgram(const char* vertex, const char* fragment,
                                     std::initializer_list<const char*> attributes)
{
    auto compile = [](GLenum kind, const char* text) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
    GLuint location = 0;
    for (const char* attribute : attributes)
        glBindAttribLocation(program, location++, attribute);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}
