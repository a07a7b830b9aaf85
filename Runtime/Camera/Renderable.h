#pragma once
// Renderable: something the render loops draw between scene objects at a
// render queue of its own (the halo manager, projectors), registered with
// the RenderManager. The loops call it once per queue range it falls in,
// with the camera's cull results and the global shader state of the pass.
// Threading: main thread. Ownership: the registrant owns it and removes it
// before it goes.
struct CullResults;
struct GlobalShaderState;

class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void RenderRenderable(const CullResults& cullResults, GlobalShaderState& passContext) = 0;
};
