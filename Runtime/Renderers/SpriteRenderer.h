#pragma once
// SpriteRenderer (class 212): draws one Sprite's small triangle mesh tinted
// with one colour, the sprite's texture reaching the material through the
// renderer's own property block ("_MainTex", "_MainTex_TexelSize", and
// "_AlphaTex" with "_AlphaSplitEnabled" for sprites with a separate alpha
// texture). It has no vertex buffer of its own: a draw writes the sprite's
// vertices into the device's dynamic vertex buffer, and runs of sprites
// that share a pass are merged into dynamic batches of up to 2048 indices.
// A renderer added from code gets the built-in "Sprites-Default.mat" once
// graphics have started (material 0 before).
//
// Threading: main thread. Ownership: the object model owns the component;
// the sprite is referenced. A batched draw stores the device's CPU fence in
// each sprite it read, which the sprite waits on before freeing its data.
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Renderers/Renderer.h"

class Sprite;

class SpriteRenderer : public Renderer
{
public:
    static constexpr int kClassID = 212;
    // The largest number of indices one dynamic batch of sprites draws.
    static constexpr uint32_t kMaxBatchIndices = 2048;

    SpriteRenderer(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Looks the default material up at graphics start-up; registers the
    // sprite's animation binding.
    static void InitializeClass();
    static void CleanupClass();
    // Instance ID of the default material (0 before graphics start-up).
    static int GetDefaultMaterialID();

    void AwakeAfterLoad(int mode) override;
    // One material slot: the default sprite material.
    void ResetUsingContext() override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;
    bool CanBatch() const override { return true; }
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) override;

    void SetSprite(int instanceID);
    int GetSprite() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetSpriteObject() const;
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    // The sprite's texture properties into the renderer's property block
    // (nothing without a sprite).
    void UpdateSpriteProperties();
    // m_Color as written into vertices: linearised in linear colour space.
    ColorRGBA32 GetVertexColor() const;

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1, 1, 1, 1}; // gamma, as authored
};

// The vertex channels of sprite geometry for a pass's bindings: position,
// colour and uv 0, with normal (and tangent, only together with the normal)
// when the pass reads them.
uint32_t SpriteVertexChannels(const VertexChannelBindings& channels);
