#pragma once
// What the benchmarks' straight-to-GL baselines share: a context whose
// pbuffer is sized by a drawable, the engine's opaque pass state, and their
// programs. Thread of the current context; the caller owns what is made.
#include <GLES3/gl3.h>

#include <initializer_list>
#include <memory>

#include "Kits/HostOS/Graphics/EaglContext.h"

// A new OpenGL ES 3 context made current, its pbuffer given `drawable`'s
// storage at width x height (through a renderbuffer, as the host does).
inline std::shared_ptr<hostos::EaglContext> CreateStraightContext(hostos::Layer& drawable, int width, int height)
{
    std::shared_ptr<hostos::EaglContext> context = hostos::EaglContext::create(hostos::RenderingApi::GLES3);
    hostos::EaglContext::setCurrentContext(context.get());
    drawable.bounds.size = {double(width), double(height)};
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    context->renderbufferStorageFromDrawable(drawable);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return context;
}

// The engine's opaque pass, all of it set: depth test less-or-equal with
// writes (the shaders' defaults; llvmpipe's less-or-equal costs more than a
// plain less), back faces culled with the device's clockwise front faces,
// no blending, every colour channel written.
inline void SetOpaquePassState()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// A vertex and a fragment text compiled and linked, the named attributes
// bound to locations 0, 1, ... in order; 0 when the program does not link.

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
