#pragma once
// Records the GL calls the device makes through its layer's entry table
// while alive (the calls still reach the driver). Each entry is the
// function's name and its arguments, as "glEnable 0xbe2".
#include <string>
#include <vector>

class GLCallTrace
{
public:
  GLCallTrace();
  ~GLCallTrace();
  GLCallTrace(const GLCallTrace&) = delete;
  GLCallTrace& operator=(const GLCallTrace&) = delete;

  const std::vector<std::string>& Calls() const;
  int Count(const std::string& prefix) const;
  void Clear();
};
