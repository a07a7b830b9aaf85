#pragma once
// Fixed-size lists of plain function pointers for engine events several
// modules listen to (frame steps, scene loads, device events). Registration
// order is call order; a 33rd registration is refused with a logged error.
//
// Threading: changed and invoked on the main thread; no lock.
#include <cstdint>

void ReportCallbackArrayFull();

template <class Function>
class CallbackArrayBase
{
public:
  static constexpr int kMaxCallback = 32;

  void Register(Function function)
  {
    if (m_Count >= kMaxCallback)
    {
      ReportCallbackArrayFull();
      return;
    }
    m_Functions[m_Count++] = function;
  }

  // Removes the first slot holding the function; later entries move down.
  void Unregister(Function function)
  {
    for (uint32_t i = 0; i < m_Count; ++i)
    {
      if (m_Functions[i] != function)
        continue;
      for (uint32_t j = i + 1; j < m_Count; ++j)
        m_Functions[j - 1] = m_Functions[j];
      m_Functions[--m_Count] = nullptr;
      return;
    }
  }

  uint32_t GetCount() const { return m_Count; }
  Function operator[](uint32_t index) const { return m_Functions[index]; }

protected:
  Function m_Functions[kMaxCallback] = {};
  uint32_t m_Count = 0;
};

class CallbackArray : public CallbackArrayBase<void (*)()>
{
public:
  void Invoke() const
  {
    for (uint32_t i = 0; i < m_Count; ++i)
      m_Functions[i]();
  }
};

// For callbacks that take arguments.
template <class... Args>
class CallbackArrayWithArgs : public CallbackArrayBase<void (*)(Args...)>
{
public:
  void Invoke(Args... args) const
  {
    for (uint32_t i = 0; i < this->m_Count; ++i)
      this->m_Functions[i](args...);
  }
};
