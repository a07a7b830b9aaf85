#pragma once
// LineRenderer (class 120): draws a polyline through its points as a flat
// strip facing whichever camera renders it, widths and colours running from
// the first point to the last (LineBuilder.h). The points are world
// positions, or local ones taken through the game object's transform. The
// renderer is in the scene only while it has two points or more.
//
// Threading: main thread. Ownership: the object model owns the component;
// it owns its points.
#include <vector>

#include "Runtime/Renderers/LineBuilder.h"
#include "Runtime/Renderers/Renderer.h"

class LineRenderer : public Renderer
{
public:
    static constexpr int kClassID = 120;
    LineRenderer(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    // World space, the points (0, 0, 0) and (0, 0, 1), both colours white.
    void ResetToDefaults() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;

    void SetPositions(const Vector3f* points, int count);
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    void SetUseWorldSpace(bool world);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end);
    const LineParameters& GetParameters() const { return m_Parameters; }

private:
    bool m_UseWorldSpace = true; // set here: the stored value replaces it on load
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
};

// A packed colour as stored: "ColorRGBA" (version 2) of one "rgba" word
// whose bytes stay red, green, blue, alpha in files of either byte order.
template<class TransferFunction>
struct StoredPackedColor
{
    ColorRGBA32& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = color.GetPacked();
        if (transfer.ConvertEndianess())
            rgba = __builtin_bswap32(rgba);
        transfer.Transfer(rgba, "rgba", 1);
        if (transfer.ConvertEndianess())
            rgba = __builtin_bswap32(rgba);
        color = ColorRGBA32::FromPacked(rgba);
    }
};

template<class TransferFunction>
void TransferPackedColor(TransferFunction& transfer, ColorRGBA32& color, const char* name, uint32_t metaFlags)
{
    StoredPackedColor<TransferFunction> field{color};
    transfer.Transfer(field, name, metaFlags);
}
