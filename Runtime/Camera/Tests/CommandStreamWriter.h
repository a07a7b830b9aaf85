#pragma once
// Writes command-buffer streams as the scripting layer's recorder does:
// each record's code at a multiple of 4, its argument block at the next
// multiple of 4 (8 for the plug-in event), the draws' payloads after them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

class CommandStreamWriter
{
public:
    CommandStreamWriter& Code(int32_t code)
    {
        Align(4);
        return Put(code);
    }
    // Starts the argument block of the last code.
    CommandStreamWriter& Arguments(int32_t code)
    {
        Align(code == kRenderCommandIssuePluginEvent ? 8 : 4);
        return *this;
    }
    CommandStreamWriter& Record(int32_t code) { return Code(code).Arguments(code); }
    template<class T>
    CommandStreamWriter& Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    CommandStreamWriter& Align(size_t alignment)
    {
        while (m_Bytes.size() % alignment != 0)
            m_Bytes.push_back(0);
        return *this;
    }

    CommandStreamWriter& SetGlobalFloat(int32_t name, float value)
    {
        return Record(kRenderCommandSetGlobalFloat).Put(name).Put(value);
    }
    // A DrawMesh record with the counts as given and, when both are non-zero,
    // `entries` and `values` as its payload.
    CommandStreamWriter& DrawMesh(const Matrix4x4f& matrix, int32_t mesh, int32_t material, int16_t pass,
                                  int32_t propertyCount, int32_t valueCount,
                                  const std::vector<ShaderPropertyBlock::Entry>& entries = {},
                                  const std::vector<float>& values = {})
    {
        Record(kRenderCommandDrawMesh).Put(matrix).Put(mesh).Put(material).Put(int16_t(0)).Put(pass);
        Put(propertyCount).Put(valueCount);
        if (propertyCount != 0 && valueCount != 0)
        {
            Align(4);
            for (const ShaderPropertyBlock::Entry& entry : entries)
                Put(entry);
            for (float value : values)
                Put(value);
        }
        return *this;
    }
    CommandStreamWriter& GetTemporaryRT(int32_t name, int32_t width, int32_t height)
    {
        return Record(kRenderCommandGetTemporaryRT).Put(name).Put(width).Put(height).Put(int32_t(7)).Put(int32_t(0))
            .Put(int32_t(1)).Put(int32_t(0)).Put(int32_t(1));
    }
    CommandStreamWriter& ReleaseTemporaryRT(int32_t name) { return Record(kRenderCommandReleaseTemporaryRT).Put(name); }
    CommandStreamWriter& SetGlobalTexture(int32_t name, const RenderTargetIdentifier& target)
    {
        return Record(kRenderCommandSetGlobalTexture).Put(name).Put(target);
    }
    CommandStreamWriter& Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                              int32_t material = 0, int16_t pass = -1)
    {
        return Record(kRenderCommandBlit).Put(source).Put(destination).Put(material).Put(pass).Put(int16_t(0));
    }
    CommandStreamWriter& IssuePluginEvent(uint64_t callback, int32_t eventID)
    {
        return Record(kRenderCommandIssuePluginEvent).Put(callback).Put(eventID).Put(int32_t(0));
    }

    // Appends the stream to `buffer`.
    void WriteTo(RenderingCommandBuffer& buffer) const { buffer.AppendCommandBytes(m_Bytes.data(), m_Bytes.size()); }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};
