#pragma once
// Fixture of the flare, halo and GUI-texture tests: the recording shader
// device with real shader assets (a one-pass shader registered in the
// script mapper and the built-in resources under the names the effects
// look for), and readers for the 24-byte vertices they draw.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

struct EffectVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(EffectVertex) == 24);

class EffectsTest : public QuillformTesting::RuntimeShaderTest
{
protected:
    void SetUp() override
    {
        previousDevice = GetGfxDeviceNoCheck();
        savedServices = GetShaderAssetServices();
        RuntimeShaderTest::SetUp();
    }
    void TearDown() override
    {
        RuntimeShaderTest::TearDown();
        SetShaderAssetServices(savedServices);
        SetGfxDevice(previousDevice);
    }
    // A shader of one pass that reads position, colour and uv, under `name`
    // in the script mapper.
    Shader& MappedShader(const char* name)
    {
        Shader& shader = NewShader(std::string("Shader \"") + name + "\" { SubShader { " +
                                   QuillformTesting::SimplePass("", "effect") + "} }");
        if (mapper == nullptr)
            mapper = &NewScriptMapper();
        mapper->AddShader(shader, name);
        return shader;
    }
    // The vertices of draw `index` of the device's dynamic buffer.
    std::vector<EffectVertex> DrawnVertices(size_t index = 0) const
    {
        const VertexStreamSource& stream = device.drawnStreams.at(index);
        const DrawBuffersRange& range = device.drawnRanges.at(index);
        const auto& bytes = static_cast<const TestVertexBuffer*>(stream.buffer)->contents;
        std::vector<EffectVertex> vertices(range.vertexCount);
        std::memcpy(vertices.data(), bytes.data() + stream.offset + (range.baseVertex + range.firstVertex) * 24u, range.vertexCount * 24u);
        return vertices;
    }

    GfxDevice* previousDevice = nullptr;
    ShaderAssetServices savedServices;
    ScriptMapper* mapper = nullptr;
};
