#pragma once
// Records every GL call an OpenGL ES layer makes through its entry table
// while alive (each call still reaches the driver), with its arguments and
// the context it was made on, and finds the calls that changed nothing: a
// bind of what is bound, a capability set as it was, a blend, depth,
// stencil, viewport or clear value repeated, a vertex attribute given its
// own layout, a uniform given the value it holds.
//
// The trace knows GL state only from the calls it saw: state set before it
// began (or by GL calls made outside the table) is learnt from the first
// call that sets it, never reported. Object deletion, program linking and
// new contexts forget what the trace knew of them.
//
// Threading: the thread that owns the GL context; one trace at a time.
#include <cstdint>
#include <string>
#include <vector>

class ApiLayerGLES;

class GLStateTrace
{
public:
  explicit GLStateTrace(ApiLayerGLES& layer);
  ~GLStateTrace();
  GLStateTrace(const GLStateTrace&) = delete;
  GLStateTrace& operator=(const GLStateTrace&) = delete;

  struct Call
  {
    int slot;                    // index in the entry table
    const void* context;         // the current EGL context
    std::vector<uint64_t> args;  // integer bits, floats as their double's bits
    std::vector<uint8_t> data;   // what a value pointer pointed at (uniforms, draw buffers)
  };
  const std::vector<Call>& Calls() const;
  // "glBindTexture 0xde1 5": the function's name, then its arguments.
  static std::string Describe(const Call& call);
  // How many calls name the function.
  int Count(const char* function) const;
  void Clear();

  // Each call that set state to the value it already had, as
  // "#<index> <description>", in call order.
  std::vector<std::string> CallsThatChangeNothing() const;

private:
  ApiLayerGLES* m_Layer;
};
