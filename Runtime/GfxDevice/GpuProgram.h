#pragma once
// GpuProgram: a compiled program of one shader stage, created and destroyed
// by the device (deleted through its virtual destructor).
class GpuProgram
{
public:
  virtual ~GpuProgram() = default;
};
