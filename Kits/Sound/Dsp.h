#pragma once
// A unit of the DSP graph. Data flows from a unit's inputs to its outputs;
// the mixer pulls the soundcard unit once per block and every unit is run
// at most once per block (its block is kept for all of its outputs).
// Connections carry a mix level. All units work on the mixer's output
// channel count, so a custom unit sees as many input as output channels.
//
// An inactive unit outputs silence and pulls none of its inputs; a
// bypassed unit outputs the sum of its inputs.
//
// Threading: the API runs on the main thread under the system lock; read
// callbacks run on the mixer thread. release() takes the system lock, so it
// waits while the mixer is running the unit.
#include "Kits/Sound/Memory.h"
#include "Kits/Sound/Types.h"

#include <string>
#include <vector>

namespace ksound {

class DSPConnection
{
public:
  Result setMix(float volume);   // linear gain, >= 0
  Result getMix(float* volume);
  Result getInput(DSP** input);
  Result getOutput(DSP** output);

private:
  friend class System;
  friend class ChannelGroup;
  friend class Channel;
  friend class DSP;
  DSP* input_ = nullptr;
  DSP* output_ = nullptr;
  float mix_ = 1.0f;
};

class DSP
{
public:
  Result setParameter(int index, float value);   // out of range: ERR_INVALID_PARAM
  Result getParameter(int index, float* value, char* valuestr, int valuestrlen);
  Result getNumParameters(int* count);
  Result setBypass(bool bypass);
  Result getBypass(bool* bypass);
  Result setActive(bool active);
  Result getActive(bool* active);
  Result setUserData(void* data);
  Result getUserData(void** data);
  Result getInput(int index, DSP** input, DSPConnection** connection);
  Result getOutput(int index, DSP** output, DSPConnection** connection);
  Result getNumInputs(int* count);
  Result getNumOutputs(int* count);
  Result addInput(DSP* input, DSPConnection** connection);
  Result disconnectFrom(DSP* other);
  Result disconnectAll(bool inputs, bool outputs);
  Result remove();   // takes the unit out of a chain, joining its neighbours
  Result reset();
  Result getInfo(char* name, unsigned* version, int* channels, int* configwidth, int* configheight);
  Result getType(DSPType* type);
  Result getSystemObject(System** system);
  Result release();

  // Test hook: the unit's output of the last mixed block (output channels
  // interleaved).
  std::vector<float> lastBlock() const;

private:
  friend class System;
  friend class ChannelGroup;
  friend class Channel;
  friend class DSPConnection;
  DSP(System* system, DSPType type, const DSPDescription& description);
  ~DSP();
  void unlinkConnection(DSPConnection* connection);

  System* system_;
  DSPType type_;
  DSPDescription description_;
  DSPState state_ = {};
  std::vector<float> parameters_;
  bool active_ = true;
  bool bypass_ = false;
  void* userData_ = nullptr;
  std::vector<DSPConnection*> inputs_;    // owned: a connection belongs to its output unit
  std::vector<DSPConnection*> outputs_;
  int voice_ = -1;                        // a channel's unit: the voice slot it renders
  int sourceOfVoices_ = 0;                // voices playing this unit as their source, >= 0
  SampleBuffer block_{KitAllocator<float>(MEMORY_DSP_BUFFER)};   // output of the last block it ran
  SampleBuffer input_{KitAllocator<float>(MEMORY_DSP_BUFFER)};   // a read callback's input of that block
  uint64_t ranAtClock_ = UINT64_MAX;      // DSP clock of that block
  bool blockUnwritten_ = false;           // while that block is mixed: nothing written to it yet
  bool blockFromRead_ = false;            // that block came out of a read callback (may hold -0; a sum never does)
};

}  // namespace ksound
