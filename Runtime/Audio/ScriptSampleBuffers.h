#pragma once
// ScriptSampleBuffers: the managed float arrays that blocks of samples reach
// scripts in, owned by the audio manager. Two arrays are kept alive by
// strong GC handles: one of the DSP block's size (buffer length times the
// larger of the output and maximum input channel counts) for the script
// filters, and one of 4096 floats kept for clips fed by a script reader
// (no clip here is fed that way). A request of another length gets a new
// array for that call only.
//
// Threading: Init and Release on the main thread; script filters read on
// the mixer thread. dspLock guards the DSP array and serialises the filter
// reads against each other and against Init, which takes dspLock before
// pcmReaderLock and holds both while it asks the kit (lock-free getters)
// and makes the arrays.

#include <cstdint>
#include <mutex>
#include <semaphore>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

class ScriptSampleBuffers
{
public:
    static constexpr int kPCMReaderLength = 4096;

    ScriptSampleBuffers();
    ~ScriptSampleBuffers();

    void Init();
    void Release();
    void Reinit();
    // Attaches a calling thread other than the main thread to the arrays' domain.
    void AttachThread();
    // The kept array when the length matches; else a new one for this call.
    ScriptingArrayPtr GetDSPArray(int length);
    ScriptingArrayPtr GetPCMReaderArray(int length);

    int GetDSPLength() const { return m_DSPLength; }

    std::mutex dspLock;         // the DSP array and the filter reads
    std::mutex pcmReaderLock;   // the reader array

private:
    ScriptingArrayPtr m_PCMReaderArray = nullptr;
    uint32_t m_PCMReaderHandle = 0;
    int m_PCMReaderLength = kPCMReaderLength;
    ScriptingArrayPtr m_DSPArray = nullptr;
    uint32_t m_DSPHandle = 0;
    int m_DSPLength = 0;
    void* m_Domain = nullptr;
    void* m_AttachedThread = nullptr;
    std::binary_semaphore m_Semaphore{0};   // made with the buffers; nothing waits on it
};
