#pragma once
// The parser's stack of inherited shader states: the parse driver puts its
// default state at the bottom; Category, SubShader and Pass blocks push a
// copy of the top and pop it at their end. Created by the shader
// subsystem's start-up, destroyed by its clean-up.
//
// Threading: main thread only; one parse at a time.
// Ownership: the stack holds pointers; the parser owns the copies it
// pushes, the driver the bottom element.
#include <vector>

#include "Runtime/Shaders/Quillform/ParsedShader.h"

namespace Quillform
{
class ShaderStateStack
{
public:
  void Push(ShaderState* state) { m_States.push_back(state); }
  ShaderState* Pop()
  {
    ShaderState* top = m_States.back();
    m_States.pop_back();
    return top;
  }
  ShaderState* Top() const { return m_States.back(); }
  size_t Size() const { return m_States.size(); }
  void Clear() { m_States.clear(); }

private:
  std::vector<ShaderState*> m_States;
};

// Null before the shader subsystem's start-up.
ShaderStateStack* GetShaderStateStack();

// The shader subsystem's start-up and clean-up: the keyword registry, the
// tag registry and the state stack (registered with the engine's
// init/clean-up registry; callable directly).
void InitializeQuillform(void* userData = nullptr);
void CleanupQuillform(void* userData = nullptr);

// The name of the shader being parsed or built (set by the Shader
// statement; emptied by the clean-up).
std::string& CurrentShaderName();
} // namespace Quillform
