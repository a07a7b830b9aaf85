#pragma once
// A block of data that the main thread hands to the device and that the
// device (or its render thread) may read after the handing call returned:
// CPU texture images, mesh data, command arguments. Reference counted with
// an atomic count that starts at 1; the last Release deletes it.
//
// Threading: AddRef and Release from any thread. Whoever writes to the data
// must hold the only reference (see each owner's copy-on-write rule).
#include <atomic>

struct GfxThreadSharedObject
{
  GfxThreadSharedObject() = default;
  GfxThreadSharedObject(const GfxThreadSharedObject&) = delete;
  GfxThreadSharedObject& operator=(const GfxThreadSharedObject&) = delete;

  void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; the last one deletes the object.
  void Release()
  {
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

protected:
  virtual ~GfxThreadSharedObject() = default;

private:
  std::atomic<int> m_RefCount{1};
};
