/*
 * Runs typed values through one stream in either direction, plain or as differences from a
 * baseline image. In delta mode each call takes its value from the baseline and appends one of the
 * same size to the new state, so both images stay aligned as long as sender and receiver make the
 * same calls in the same order.
 */
#include "Runtime/Network/StatePacker.h"

#include <cmath>
#include <cstring>
#include <functional>

StatePacker::StatePacker(net::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* baseline,
                         size_t baselineSize, bool reading)
    : m_Stream(stream), m_NewState(newState), m_Baseline(baseline), m_BaselineSize(baseline ? baselineSize : 0),
      m_Reading(reading)
{
}

StatePacker::StatePacker(net::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading)
{
}

// The position advances even past the end: with a 6-byte baseline, the first int reads bytes 0 to
// 3, the second needs byte 8 and comes back as zero.
template<class T>
T StatePacker::TakeBaseline()
{
    T value{};
    if (m_BaselinePosition + sizeof(T) <= m_BaselineSize)
        std::memcpy(&value, m_Baseline + m_BaselinePosition, sizeof(T));
    m_BaselinePosition += sizeof(T);
    return value;
}

template<class T>
void StatePacker::Append(const T& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    m_NewState->insert(m_NewState->end(), bytes, bytes + sizeof(T));
}

// The state image holds a view ID as its three words, in field order.
static_assert(sizeof(NetworkViewID) == 12);

template<class T, class Equal>
void StatePacker::SerializeValue(T& value, Equal equal)
{
    if (m_NewState)
        SerializeDelta(value, equal);
    else if (m_Reading)
        m_NoError = ReadValue(value) && m_NoError;
    else
        m_Changed = WriteValue(value);
}

template<class T, class Equal>
void StatePacker::SerializeDelta(T& value, Equal equal)
{
    const T baseline = TakeBaseline<T>();
    if (m_Reading)
    {
        // An unchanged or failed read leaves the baseline value, so the image still gains its
        // entry.
        value = baseline;
        bool changed = false;
        if (!m_Stream.ReadBit(changed))
            m_NoError = false;
        else if (changed && !ReadValue(value))
        {
            m_NoError = false;
            value = baseline;
        }
        Append(value);
        return;
    }
    if (equal(value, baseline))
    {
        m_Stream.WriteBit(false);
        // Keeping the baseline stops slow drift from being lost: with threshold 0.1 and baseline
        // 1.0, 1.06 is not sent, but 1.12 is then compared with 1.0 and sent.
        Append(baseline);
        return;
    }
    m_Stream.WriteBit(true);
    WriteValue(value);
    Append(value);
    m_Changed = true;
}

void StatePacker::Serialize(int32_t& value)
{
    SerializeValue(value, std::equal_to<>());
}

void StatePacker::Serialize(uint8_t& value)
{
    SerializeValue(value, std::equal_to<>());
}

void StatePacker::Serialize(float& value, float threshold)
{
    // A NaN fails the comparison and therefore counts as changed.
    SerializeValue(value, [threshold](float a, float b) { return threshold >= 0.0f && std::fabs(a - b) <= threshold; });
}

void StatePacker::Serialize(Vector3f& value, float threshold)
{
    for (int axis = 0; axis < 3; ++axis)
        Serialize(value[axis], threshold);
}

void StatePacker::Serialize(Quaternionf& value, float threshold)
{
    for (int i = 0; i < 4; ++i)
        Serialize(value[i], threshold);
}

void StatePacker::Serialize(NetworkViewID& value)
{
    SerializeValue(value, std::equal_to<>());
}

// A change bit would cost as much as the value, so the bool's own bit is written in both modes.
void StatePacker::Serialize(bool& value)
{
    if (m_NewState)
    {
        const bool baseline = TakeBaseline<uint8_t>() != 0;
        if (m_Reading)
        {
            bool bit = baseline;
            if (!m_Stream.ReadBit(bit))
                m_NoError = false;
            value = bit;
        }
        else
        {
            m_Stream.WriteBit(value);
            m_Changed = m_Changed || value != baseline;
        }
        Append(static_cast<uint8_t>(value ? 1 : 0));
        return;
    }
    if (m_Reading)
        m_NoError = m_Stream.ReadBit(value) && m_NoError;
    else
    {
        m_Stream.WriteBit(value);
        m_Changed = true;
    }
}

void StatePacker::Serialize(uint8_t* data, size_t length)
{
    if (m_Reading)
        m_NoError = m_Stream.ReadBytes(data, length) && m_NoError;
    else
    {
        m_Stream.WriteBytes(data, length);
        m_Changed = true;
    }
    if (m_NewState)
    {
        m_NewState->insert(m_NewState->end(), data, data + length);
        // Keeps later values aligned with the baseline, which holds these bytes too.
        m_BaselinePosition += length;
    }
}

bool StatePacker::WriteValue(const NetworkViewID& value)
{
    if (NetworkViewIDWrite(value, m_Stream))
        return true;
    // An ID no form holds travels as the unassigned ID, so the stream stays
    // readable; the packer reports it.
    NetworkViewIDWrite(NetworkViewID{}, m_Stream);
    m_NoError = false;
    return true;
}
