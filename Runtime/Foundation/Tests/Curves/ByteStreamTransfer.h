#pragma once
// A minimal byte-stream transfer for these tests: fields in declaration
// order, basic values in native or swapped byte order, arrays (any resizable
// container field) as a 32-bit count and their elements, Align to 4. It lets
// the curve and gradient serialization routines round-trip without the
// serialization library.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

template <bool kReading, bool kSwap>
class ByteStreamTransfer
{
public:
    explicit ByteStreamTransfer(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    void SetVersion(int version) { m_Version = version; }
    int GetVersion() const { return m_Version; }
    bool ConvertEndianess() const { return kSwap; }
    bool IsReading() const { return kReading; }
    bool AtEnd() const { return m_Position == m_Bytes.size(); }

    template <class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
            TransferBasicData(data);
        else if constexpr (requires { data.resize(size_t(0)); data.data(); })
            TransferSTLStyleArray(data, 0);
        else
            data.Transfer(*this);
    }

    template <class T>
    void TransferBasicData(T& data)
    {
        uint8_t raw[sizeof(T)];
        if constexpr (kReading)
        {
            std::memcpy(raw, m_Bytes.data() + m_Position, sizeof(T));
            m_Position += sizeof(T);
            SwapIfNeeded(raw);
            std::memcpy(&data, raw, sizeof(T));
        }
        else
        {
            std::memcpy(raw, &data, sizeof(T));
            SwapIfNeeded(raw);
            m_Bytes.insert(m_Bytes.end(), raw, raw + sizeof(T));
        }
    }

    template <class Container>
    void TransferSTLStyleArray(Container& data, uint32_t)
    {
        int32_t count = int32_t(data.size());
        TransferBasicData(count);
        if constexpr (kReading)
            data.resize(size_t(count));
        for (auto& element : data)
            Transfer(element, "data");
    }

    void Align()
    {
        if constexpr (kReading)
            m_Position = (m_Position + 3) & ~size_t(3);
        else
            while (m_Bytes.size() % 4 != 0)
                m_Bytes.push_back(0);
    }

private:
    template <size_t N>
    static void SwapIfNeeded(uint8_t (&raw)[N])
    {
        if constexpr (kSwap)
            for (size_t i = 0; i < N / 2; ++i)
                std::swap(raw[i], raw[N - 1 - i]);
    }

    std::vector<uint8_t>& m_Bytes;
    size_t m_Position = 0;
    int m_Version = 0;
};
