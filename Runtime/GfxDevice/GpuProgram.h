#pragma once
// GpuProgram: a compiled program, created and destroyed by the device
// (deleted through its virtual destructor).
//
// A shader reaches the device as program snippets whose first characters
// name the language and target. One prefix table decides whether the
// current device can use a snippet and which program class it builds; the
// device builds that class from the text after the prefix.
//
// Threading: main thread (the device's).
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

class GfxDevice;

// Filled while a program is created: the program's parameters and its
// vertex channel bindings, each created on first request. The sub-program
// that keeps them takes the pointers (and nulls them here); whatever is
// left is freed by DestroyCreateGpuProgramOutput or the destructor.
class CreateGpuProgramOutput
{
public:
  CreateGpuProgramOutput() = default;
  ~CreateGpuProgramOutput();
  CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
  CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

  GpuProgramParameters& GetOrCreateParams();
  VertexChannelBindings& GetOrCreateChannelBindings();

  GpuProgramParameters* params = nullptr;          // owned until taken
  VertexChannelBindings* channelBindings = nullptr; // owned until taken
  int32_t gatherValue = 0;  // passed on to the device's parameter gathering
  std::string shaderName;   // for messages
  // The pass's set of the property names its programs read, not owned, or
  // null: reflection adds the material properties it finds, so that a change
  // of one of them is known to alter what the pass draws.
  GpuProgramParamNames* passProperties = nullptr;
};

// Frees the parameters and channel bindings the output still holds.
void DestroyCreateGpuProgramOutput(CreateGpuProgramOutput& output);

class GpuProgram
{
public:
  virtual ~GpuProgram() = default;
  // Binds the program for a draw with the packed values `buffer` (see
  // GpuProgramParameters.h); returns the position after the values it read.
  virtual const uint8_t* ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) = 0;
  virtual bool IsSupported() const { return !m_NotSupported; }
  // Marks a program unusable (it reads more textures than the device has units).
  void SetNotSupported() { m_NotSupported = true; }
  // 6 for a GLSL program holding both stages (see m_ImplType).
  int GetImplType() const { return m_ImplType; }

protected:
  int m_ImplType = -1; // 6 GLSL (both stages), 1 Metal vertex, 2 Metal fragment
  bool m_NotSupported = false;
};

// The program class a usable snippet builds.
enum GpuProgramKind
{
  kGpuProgramNone = 0,  // usable or not, nothing is built
  kGpuProgramGLSL = 1,  // an OpenGL ES GLSL program
  kGpuProgramMetal = 2, // a Metal function
};

struct GpuProgramSnippetClass
{
  bool usable = true;
  bool knownPrefix = false;
  GpuProgramKind kind = kGpuProgramNone;
  const char* text = nullptr; // what the program is built from
};

// How `snippet` fares on a device with `renderer` and the current
// capability record (its OpenGL level and ES compatibility flags).
GpuProgramSnippetClass ClassifyGpuProgramSnippet(const char* snippet, int renderer);

// 0 when `device` can use the snippet, 1 when it cannot.
int CheckGpuProgramSupport(const GfxDevice& device, const char* snippet);
// 0 usable on `device`, 1 written for another graphics interface, 2 not
// recognised at all.
int CheckGpuProgramText(const GfxDevice& device, const char* snippet);

// The base CreateGpuProgram of every device: null (with the messages of a
// bad snippet) unless the snippet is usable and of a buildable kind.
GpuProgram* CreateGpuProgramFromSource(GfxDevice& device, const char* snippet, CreateGpuProgramOutput& output);

// The text of every "#ifdef <name>" block of `source` (to its matching
// "#endif"), concatenated; `rest`, when given, receives everything else.
std::string ExtractIfdefBlock(const char* name, const std::string& source, std::string* rest);

// True for a name of at least 4 characters ending in "[0]", or an array
// size above 1; `endsInZeroIndex` says whether the name ends in "[0]".
bool IsArrayParameterName(const char* name, size_t length, int arraySize, bool& endsInZeroIndex);
