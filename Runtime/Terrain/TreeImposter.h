#pragma once
// The picture atlas of distant trees: one cell per tree prototype, side by
// side in a strip-shaped render texture, rendered at run time by a hidden
// orthographic camera from the direction the current camera looks in. The
// atlas is re-rendered only when the view turns by at least 0.1 degree,
// into texture A (no mip maps); after 16 still updates it is rendered once
// more into B (mip-mapped), which is then sampled until the view turns.
//
// Threading: main thread; Update renders immediately through the graphics
// device in the middle of another camera's culling, restoring the current
// camera, its render state and the active render target afterwards.
// Ownership: owns both textures, the camera's game object and the cells;
// the tree block is borrowed and must outlive the imposter.
#include <vector>

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Camera;
class RenderTexture;

class TreeImposter
{
public:
    static constexpr int kCellHeight = 256;      // texels
    static constexpr int kMaximumWidth = 2048;   // texels
    static constexpr int kStillUpdatesForB = 16; // updates without turning before B is rendered

    // Lays out the cells; makes the textures and the camera only when the
    // device can render to textures.
    explicit TreeImposter(const TreeDatabase& trees);
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // The atlas width for the prototypes and their cells in texture
    // coordinates. Aspects above 1, and the 0/0 of a flat prefab, count as 1.
    static int ComputeLayout(const std::vector<TreePrototypeData>& prototypes, std::vector<Rectf>& cells);

    bool IsSetUp() const { return m_Camera != nullptr; }
    // Re-renders when needed; true when the current texture changed (the
    // caller rebinds it). Does nothing when not set up.
    bool Update(Camera& renderingCamera);
    // Billboard shader values from the last viewing pitch; returns the fade.
    float GetFade(float& a, float& b) const;

    RenderTexture* GetTexture() const { return m_Current; }
    const std::vector<Rectf>& GetCells() const { return m_Cells; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    int GetWidth() const { return m_Width; }
    Camera* GetCamera() const { return m_Camera; }
    // How often the atlas was drawn since construction.
    int GetRenderCount() const { return m_RenderCount; }
    bool IsTextureB() const { return m_Current != nullptr && m_Current == m_TextureB; }

private:
    RenderTexture* NewTexture(bool mipMaps) const;
    void SetCurrent(RenderTexture* texture);
    void Render(float x, float y);
    void RenderPrototype(const TreePrototypeData& prototype, const Rectf& cell);

    const TreeDatabase& m_Trees;
    std::vector<Rectf> m_Cells;
    int m_Width = 0;
    RenderTexture* m_TextureA = nullptr;
    RenderTexture* m_TextureB = nullptr;
    RenderTexture* m_Current = nullptr;
    Camera* m_Camera = nullptr;
    float m_LastX, m_LastY; // radians, +infinity until the first render
    int m_StillUpdates = 0;
    int m_RenderCount = 0;
    Matrix4x4f m_CameraToWorld;
};
