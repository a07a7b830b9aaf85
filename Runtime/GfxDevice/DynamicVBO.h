#pragma once
// DynamicVBO: the device's per-frame vertex and index chunk allocator; the
// device creates it on first use and calls its frame hook once a frame.
class DynamicVBO
{
public:
  virtual ~DynamicVBO() = default;
  virtual void HandleFrameEnd() = 0;
};
