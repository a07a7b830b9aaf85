#pragma once
// StatePacker: reads or writes a sequence of typed values on a bit stream
// with the same calls on both sides. With a baseline (the previous state as
// the receiver holds it) only changed values travel, each behind a change
// bit, and the state the receiver now holds is appended to a new-state image
// for the next comparison. A state image is the values in call order at
// their natural sizes: int 4 bytes, float 4, bool 1 (0 or 1), byte 1,
// NetworkViewID 12 (level prefix, ID, type); baseline bytes past its end
// read as zero.
// Threading: one packer per stream, on the thread that owns the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Kits/Net/BitStream.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

class StatePacker
{
public:
    // Delta mode: compares with `baseline` and appends to `newState`.
    StatePacker(net::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* baseline,
                size_t baselineSize, bool reading);
    // Plain values, no change bits.
    StatePacker(net::BitStream& stream, bool reading);

    void Serialize(bool& value);
    void Serialize(uint8_t& value);
    void Serialize(int32_t& value);
    // A float within `threshold` of its baseline counts as unchanged (and
    // the baseline, not the new value, goes to the new state); a negative
    // threshold counts every float as changed.
    void Serialize(float& value, float threshold);
    void Serialize(Vector3f& value, float threshold);
    void Serialize(Quaternionf& value, float threshold);
    void Serialize(NetworkViewID& value);
    // Raw bytes, never delta-compressed; the caller writes the length first.
    // In delta mode the bytes also go to the new state and the baseline
    // moves past as many.
    void Serialize(uint8_t* data, size_t length);

    // A value written differed from its baseline (always, without a baseline).
    bool HasChanged() const { return m_Changed; }
    bool IsReading() const { return m_Reading; }
    // No read has failed (nor a view ID been written that no form holds).
    bool IsOk() const { return m_NoError; }

private:
    template<class T>
    T TakeBaseline();
    template<class T>
    void Append(const T& value);
    template<class T, class Equal>
    void SerializeValue(T& value, Equal equal);
    template<class T, class Equal>
    void SerializeDelta(T& value, Equal equal);

    bool WriteValue(const float& value) { return m_Stream.Write(value), true; }
    bool WriteValue(const int32_t& value) { return m_Stream.Write(value), true; }
    bool WriteValue(const uint8_t& value) { return m_Stream.Write(value), true; }
    bool WriteValue(const NetworkViewID& value);
    bool ReadValue(float& value) { return m_Stream.Read(value); }
    bool ReadValue(int32_t& value) { return m_Stream.Read(value); }
    bool ReadValue(uint8_t& value) { return m_Stream.Read(value); }
    bool ReadValue(NetworkViewID& value) { return NetworkViewIDRead(value, m_Stream); }

    net::BitStream& m_Stream;
    std::vector<uint8_t>* m_NewState = nullptr;
    const uint8_t* m_Baseline = nullptr;
    size_t m_BaselineSize = 0;
    size_t m_BaselinePosition = 0;
    bool m_Changed = false;
    bool m_Reading = false;
    bool m_NoError = true;
};
