/*
 * Draws every mesh prototype into its own cell of a strip texture and decides when those pictures
 * must be redrawn. The constructor fixes the cells and makes two textures and a hidden camera;
 * Update compares the viewing camera's pitch and yaw with those of the last render and calls
 * Render, which clears the strip once and lets RenderPrototype fill it cell by cell. Cells and
 * prototypes are matched by index. The current texture and the camera's target must change
 * together, which SetCurrent sees to.
 */
#include "Runtime/Terrain/TreeImposter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ObjectLightingConstants.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Graphics/DrawMeshNow.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace TreeImposterDetail
{
constexpr unsigned kHiddenFlags = 61;
constexpr float kTurnThreshold = 0.0017453292f; // 0.1 degree, radians
constexpr uint32_t kClearSolidColor = 2, kClearNothing = 4;

// An aspect of at most 1; NaN (a flat prefab's 0/0) and above 1 count as 1.
float CellAspect(float aspect) { return aspect < 1.0f ? std::max(aspect, 0.0f) : 1.0f; }

// The difference of two angles wrapped into (-pi, pi].
float AngleDifference(float a, float b)
{
    // fmod keeps the sign of its first argument, so the remainder lies between -2 pi and 2 pi and
    // one correction is enough. Angles of 0.001 and 2 pi - 0.001 thus differ by 0.002, not by
    // nearly a full turn.
    const float pi = 3.14159265f;
    float d = std::fmod(a - b, 2.0f * pi);
    if (d > pi)
        d -= 2.0f * pi;
    else if (d <= -pi)
        d += 2.0f * pi;
    return d;
}
} // namespace TreeImposterDetail

int TreeImposter::ComputeLayout(const std::vector<TreePrototypeData>& prototypes, std::vector<Rectf>& cells)
{
    using TreeImposterDetail::CellAspect;
    double total = 0.0;
    // Each prototype asks for its picture's width plus one texel. LOD-group and rejected
    // prototypes keep the default aspect of 1 and so reserve a full 256 texels, though nothing is
    // drawn there.
    for (const TreePrototypeData& prototype : prototypes)
        total += kCellHeight * CellAspect(prototype.billboardAspect) + 1.0;
    const int c = int(total + 0.5);
    int p = 1;
    while (p < c)
        p *= 2;
    // Takes the nearer power of two, the larger on a tie: 300 lies 44 above 256 and 212 below 512,
    // so it gives 256, while 384 gives 512. With no prototypes c is 0 and p is 1, so the width
    // becomes 0.
    int width = c - p / 2 < p - c ? p / 2 : p;
    width = std::min(width, kMaximumWidth);
    cells.clear();
    if (width == 0)
        return 0;
    const float f = 1.0f / float(width);
    float x = 0.0f;
    for (const TreePrototypeData& prototype : prototypes)
    {
        // A share of the total rather than a texel count, so the cells still fit when the width
        // was rounded or capped. Aspects 0.5 and 1 give a total of 386, and the first share is 128
        // / 386 = 0.33.
        const float g = float(kCellHeight * CellAspect(prototype.billboardAspect) / total);
        // Inset by one texel on either side, which keeps neighbouring pictures apart when the
        // atlas is filtered.
        cells.push_back(Rectf(x + f, 0.0f, g - 2.0f * f, 1.0f));
        x += g;
    }
    return width;
}

TreeImposter::TreeImposter(const TreeDatabase& trees)
    : m_Trees(trees), m_LastX(std::numeric_limits<float>::infinity()),
      m_LastY(std::numeric_limits<float>::infinity())
{
    // The cells are laid out once, here. A later change of the prototypes does not alter them.
    m_Width = ComputeLayout(trees.GetPrototypeData(), m_Cells);
    // No prototypes: a one-texel-wide atlas that is never sampled.
    if (!GetGpuCaps().hasRenderToTexture)
        return;
    // Returning above leaves the camera null, which is what IsSetUp tests, so Update then does
    // nothing.
    m_TextureA = NewTexture(false);
    m_TextureB = NewTexture(true);
    Kyvex::GameObject& gameObject = CreateGameObjectWithHideFlags("Imposter Camera", true,
                                                                  TreeImposterDetail::kHiddenFlags, "Transform",
                                                                  "Camera", nullptr);
    m_Camera = gameObject.QueryComponent<Camera>();
    m_Camera->SetOrthographic(true);
    m_Camera->SetClearFlags(TreeImposterDetail::kClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    // The camera is driven by hand: it is disabled and culls everything, and RenderPrototype
    // issues the mesh draws itself.
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
    // Starting with B means that the first render already has mip maps, and a view that never
    // turns needs no second one.
    SetCurrent(m_TextureB);
}

TreeImposter::~TreeImposter()
{
    // The camera goes before the textures, one of which is its target. Destroying the game object
    // takes the camera component with it.
    if (m_Camera != nullptr)
        DestroyObjectWithChecks(m_Camera->GetGameObject());
    DestroyObjectWithChecks(m_TextureA);
    DestroyObjectWithChecks(m_TextureB);
}

RenderTexture* TreeImposter::NewTexture(bool mipMaps) const
{
    auto* texture = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    texture->SetHideFlags(TreeImposterDetail::kHiddenFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(std::max(m_Width, 1));
    texture->SetHeight(kCellHeight);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(1);
    texture->SetMipMap(mipMaps);
    // A negative bias selects a more detailed mip level than the texel density alone would.
    texture->SetMipBias(-1.0f);
    texture->SetSRGBReadWrite(false);
    texture->AwakeAfterLoad(4);
    return texture;
}

void TreeImposter::SetCurrent(RenderTexture* texture)
{
    m_Current = texture;
    m_Camera->SetTargetTexture(texture);
}

bool TreeImposter::Update(Camera& renderingCamera)
{
    if (!IsSetUp())
        return false;
    // Runs before the view is looked at and reuses the last angles, so B shows the same picture as
    // A. After a turn, 16 still updates raise the count to 16 and the next update comes here. The
    // count is not reset, but with B current the condition no longer holds.
    if (m_StillUpdates >= kStillUpdatesForB && m_Current == m_TextureA)
    {
        SetCurrent(m_TextureB);
        Render(m_LastX, m_LastY);
        return true;
    }
    const Vector3f euler = QuaternionToEuler(renderingCamera.GetGameObject()->QueryComponent<Transform>()->GetRotation());
    // False before the first render, and whenever the texture has lost its surfaces; the atlas is
    // then redrawn into the same texture at the end, with no rebinding needed.
    if (m_Current->IsCreated())
    {
        using TreeImposterDetail::AngleDifference;
        // Compared with the angles of the last render, not of the last update, so a slow turn adds
        // up until it reaches the threshold. Roll is not compared, as Render sets it to zero.
        if (std::fabs(AngleDifference(euler.x, m_LastX)) < TreeImposterDetail::kTurnThreshold &&
            std::fabs(AngleDifference(euler.y, m_LastY)) < TreeImposterDetail::kTurnThreshold)
        {
            ++m_StillUpdates;
            return false;
        }
        m_StillUpdates = 0;
        // True only for the step from B to A. While the view keeps turning, A is redrawn in place
        // and the caller's binding stays valid.
        const bool switched = m_Current == m_TextureB;
        if (switched)
            SetCurrent(m_TextureA);
        Render(euler.x, euler.y);
        return switched;
    }
    Render(euler.x, euler.y);
    return false;
}

void TreeImposter::Render(float x, float y)
{
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    ++m_RenderCount;
    m_Current->Create(); // the surfaces exist from the first render on
    m_LastX = x;
    m_LastY = y;
    Transform& transform = *m_Camera->GetGameObject()->QueryComponent<Transform>();
    transform.SetRotation(EulerToQuaternion(Vector3f(x, y, 0.0f)));
    // Read before RenderPrototype moves the camera for each cell, so the rotation belongs to this
    // render while the translation is where the camera stood before it.
    m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();

    RenderTexture* savedTarget = RenderTexture::GetActive();
    RenderManager& manager = GetRenderManager();
    Camera* saved = manager.GetCurrentCamera();
    manager.SetCurrentCamera(m_Camera);
    GlobalShaderState& state = GetGlobalShaderState();
    // The previous render left the viewport on its last cell and the clear flags on nothing. Both
    // must be set back, or the clear below would not cover the whole strip.
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    m_Camera->SetClearFlags(TreeImposterDetail::kClearSolidColor);
    m_Camera->SetupRenderWithFlags(state, kRenderFlagSetupTargetAndViewport);
    m_Camera->ClearNoSkybox(false);
    // The pictures take the ambient light a mesh tree without light probes
    // is lit by (the scene's ambient probe, whatever its ambient mode), so a
    // tree keeps its shade where it turns into its billboard.
    const RenderSettings* settings = GetRenderSettings();
    if (settings != nullptr)
        settings->SetupAmbient(device);
    {
        BatchRenderer batches(device);
        SetupObjectLightProbes(batches, settings != nullptr ? settings->GetAmbientProbe().sh : SphericalHarmonicsL2().sh);
    }
    const std::vector<TreePrototypeData>& prototypes = m_Trees.GetPrototypeData();
    // Bounded by both sizes, since the prototype list can be refreshed after the cells were laid
    // out.
    for (size_t i = 0; i < prototypes.size() && i < m_Cells.size(); ++i)
        RenderPrototype(prototypes[i], m_Cells[i]);

    // The outer camera is put back first and its setup repeated. The target is compared
    // afterwards, because that setup may itself have changed the active one.
    manager.SetCurrentCamera(saved);
    if (saved != nullptr)
        saved->SetupRenderWithFlags(state, kRenderFlagSetupTargetAndViewport);
    if (RenderTexture::GetActive() != savedTarget)
        RenderTexture::SetActive(savedTarget, 0, 0, 0);
}

void TreeImposter::RenderPrototype(const TreePrototypeData& prototype, const Rectf& cell)
{
    Mesh* mesh = PPtr<Mesh>::FromInstanceID(prototype.mesh).Resolve();
    // LOD-group and rejected prototypes have no billboard materials, so their cells keep the clear
    // colour.
    if (prototype.billboardMaterials.empty() || mesh == nullptr)
        return;
    Transform& transform = *m_Camera->GetGameObject()->QueryComponent<Transform>();
    const Vector3f forward = RotateVectorByQuat(transform.GetRotation(), Vector3f(0, 0, 1));
    // The mesh is drawn at the origin with an identity matrix, so the camera aims at the trunk
    // axis at half height: a top of 9 and a height of 10 give y = 4.
    const Vector3f centre(0.0f, prototype.treeTop - prototype.treeHeight * 0.5f, 0.0f);
    // Backs off along the view direction by twice the sum of height and width, 32 units for 10 and
    // 6. In an orthographic view this distance does not affect the picture's size.
    transform.SetPosition(centre - forward * (2.0f * (prototype.treeHeight + prototype.billboardWidth)));
    // The strip has been cleared already, and clearing again per cell could wipe pictures drawn
    // before.
    m_Camera->SetClearFlags(TreeImposterDetail::kClearNothing);
    m_Camera->SetNormalizedViewportRect(cell);
    m_Camera->SetAspect(std::min(prototype.billboardAspect, 1.0f));
    // Half the view's height. A tree 10 high and 6 wide gets size 5 and aspect 0.6, a view of 6 by
    // 10; one 10 high and 20 wide gets size 10 and aspect 1, a view of 20 by 20.
    m_Camera->SetOrthographicSize(std::max(prototype.treeHeight, prototype.billboardWidth) * 0.5f);
    GlobalShaderState& state = GetGlobalShaderState();
    m_Camera->SetupRenderWithFlags(state, kRenderFlagSetupTargetAndViewport);
    GfxDevice& device = GetGfxDevice();
    for (size_t k = 0; k < prototype.billboardMaterials.size(); ++k)
    {
        Kyvex::Material* material = prototype.billboardMaterials[k];
        if (material == nullptr)
            continue;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (!IsPassAllowedByQuality(pass, *material))
                continue;
            const VertexChannelBindings* channels =
                material->SetPass(pass, state, material->GetShader()->GetActiveSubShaderIndex());
            if (channels != nullptr)
                DrawMeshNow(device, *channels, *mesh, Matrix4x4f(), int(k));
        }
    }
}

float TreeImposter::GetFade(float& a, float& b) const
{
    float g = m_LastX * (180.0f / 3.14159265f);
    // Brings pitches given as 0 to 360 degrees to a signed angle: 350 becomes -10.
    if (g > 90.0f)
        g -= 360.0f;
    a = 1.0f - std::cos(g * (3.14159265f / 180.0f));
    g = std::fabs(g);
    float fade = 0.0f;
    if (g >= 40.0f)
    {
        // Smooth step from 40 to 90 degrees, alike for looking up and down. A pitch of 65 gives t
        // = 0.5 and a fade of 0.5.
        const float t = std::clamp((g - 40.0f) / 50.0f, 0.0f, 1.0f);
        fade = 3.0f * t * t - 2.0f * t * t * t;
    }
    // The shader value never falls below 0.1, while the returned fade can be 0.
    b = fade > 0.1f ? fade : 0.1f;
    return fade;
}
