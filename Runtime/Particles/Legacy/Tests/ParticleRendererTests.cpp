/*
 * Exercises the geometry behind the legacy particle renderer: quad corners, size limits, UV tiles,
 * depth sorting and bounds. The quad tests need no scene: ParticleAt makes a particle, Unlimited
 * or ComputeLegacySizeLimit fills the settings, and Build turns one particle into four vertices.
 * The fixture tests add a ParticleRenderer and check its tile table and the bounds it takes from
 * an emitter. Sorting works in place, so the order checks carry each particle's index in position
 * x.
 */
#include <cmath>

#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Particles/Legacy/Tests/LegacyParticleTestSupport.h"

namespace
{
using ParticleRendererTest = LegacyParticleTest;

LegacyParticle ParticleAt(const Vector3f& position, float size = 1.0f)
{
    // Value initialisation zeroes what is not set here, velocity included. Energy equals
    // startEnergy, so the particle has its whole life left unless a test lowers energy.
    LegacyParticle p{};
    p.position = position;
    p.size = size;
    p.energy = p.startEnergy = 1.0f;
    p.color = ColorRGBA32(255, 0, 0, 255);
    return p;
}

// The four corners of particle 0, camera identity, no size limit unless set.
struct Quad
{
    // In facing mode the order is top left, top right, bottom right, bottom left.
    LegacyParticleVertex v[4];
};
Quad Build(LegacyQuadSettings settings, const LegacyParticle& p)
{
    Quad quad;
    BuildLegacyParticleQuads(settings, &p, 1, quad.v);
    return quad;
}
LegacyQuadSettings Unlimited(int mode = kLegacyFacingCamera)
{
    LegacyQuadSettings settings;
    // A huge limit stays above the sizes used here, so the corners follow from the particle's size
    // alone.
    settings.k0 = 1e9f;
    settings.mode = mode;
    return settings;
}

TEST(LegacyParticleQuads, ThePerspectiveLimitKeepsParticlesToAShareOfTheViewport)
{
    LegacyQuadSettings settings;
    // The limit at depth z is k0 + k1 * z, here -0.5 * -10 = 5. Size 4 is drawn as it is, 5 just
    // reaches the limit and 8 is cut to 5, half of which is 2.5.
    ComputeLegacySizeLimit(200.0f, 100.0f, false, 0.25f, settings.k0, settings.k1);
    EXPECT_FLOAT_EQ(settings.k0, 0.0f);
    EXPECT_FLOAT_EQ(settings.k1, -0.5f);
    const std::pair<float, float> rows[] = {{4.0f, 2.0f}, {5.0f, 2.5f}, {8.0f, 2.5f}}; // size, half drawn
    for (auto [size, half] : rows)
    {
        const Quad quad = Build(settings, ParticleAt(Vector3f(0, 0, -10), size));
        EXPECT_FLOAT_EQ(quad.v[1].position.x, half) << size;
        EXPECT_FLOAT_EQ(quad.v[0].position.y, half) << size;
    }
}

TEST(LegacyParticleQuads, AParticleBehindThePerspectiveCameraKeepsItsNegativeSize)
{
    LegacyQuadSettings settings;
    ComputeLegacySizeLimit(200.0f, 100.0f, false, 0.25f, settings.k0, settings.k1);
    // The smaller of size 1 and limit -0.5 * 10 = -5 wins, with no clamp at zero. Half of it is
    // -2.5, which moves v[0], normally a left corner, to +2.5.
    const Quad quad = Build(settings, ParticleAt(Vector3f(0, 0, 10), 1.0f));
    // The limit is -5 there: the square is drawn mirrored, 5 wide.
    EXPECT_FLOAT_EQ(quad.v[0].position.x, 2.5f);
    EXPECT_FLOAT_EQ(quad.v[1].position.x, -2.5f);
}

TEST(LegacyParticleQuads, FacingCornersUVsAndVertexLayout)
{
    const Quad quad = Build(Unlimited(), ParticleAt(Vector3f(1, 2, -3), 2.0f));
    const Vector3f corners[4] = {{0, 3, -3}, {2, 3, -3}, {2, 1, -3}, {0, 1, -3}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quad.v[i].position, corners[i]) << i;
        EXPECT_EQ(quad.v[i].normal, Vector3f(0, 0, 1));
        EXPECT_EQ(quad.v[i].color, ColorRGBA32(255, 0, 0, 255));
        EXPECT_EQ(quad.v[i].u, uv[i][0]);
        EXPECT_EQ(quad.v[i].v, uv[i][1]);
    }
}

TEST(LegacyParticleQuads, StretchedQuadsReachAheadOrBehind)
{
    const std::pair<int, float> rows[] = {{kLegacyStretchedAhead, 2.0f}, {kLegacyStretchedBehind, -2.0f}};
    for (auto [mode, tailX] : rows)
    {
        LegacyQuadSettings settings = Unlimited(mode);
        settings.lengthScale = 2.0f;
        // With no velocity share the length is size * lengthScale = 2 whatever the speed; the
        // velocity supplies just the direction.
        settings.velocityScale = 0.0f;
        LegacyParticle p = ParticleAt(Vector3f(0, 0, -10), 1.0f);
        p.velocity = Vector3f(10, 0, 0);
        const Quad quad = Build(settings, p);
        EXPECT_NEAR(quad.v[0].position.x, 0.0f, 1e-5f) << mode;
        EXPECT_NEAR(quad.v[1].position.x, tailX, 1e-5f) << mode;
        EXPECT_NEAR(std::fabs(quad.v[0].position.y - quad.v[3].position.y), 1.0f, 1e-5f) << "the particle's width";
    }
}

TEST(LegacyParticleQuads, FlatAndUprightQuadsUseTheirAxes)
{
    const LegacyParticle p = ParticleAt(Vector3f(0, 0, -10), 2.0f);
    LegacyQuadSettings flat = Unlimited(kLegacyHorizontalQuad);
    const Quad lying = Build(flat, p);
    // Corner 1 is centre + half * (A + B): (0, 0, -10) plus (1, 0, 1).
    EXPECT_EQ(lying.v[1].position, Vector3f(1, 0, -9)) << "+A +B: x and z of the particle space";
    LegacyQuadSettings upright = Unlimited(kLegacyVerticalQuad);
    upright.axisB = Vector3f(0, 1, 0);
    upright.axisA = LegacyVerticalQuadAxis(Vector3f(0, 0, -1));
    EXPECT_EQ(upright.axisA, Vector3f(-1, 0, 0));
    EXPECT_EQ(Build(upright, p).v[1].position, Vector3f(-1, 1, -10));
    // A view along the vertical leaves no sideways direction. The axis must come back as zero, not
    // NaN, so that the quad collapses to a line.
    upright.axisA = LegacyVerticalQuadAxis(Vector3f(0, -1, 0)); // seen from straight above
    EXPECT_EQ(upright.axisA, Vector3f(0, 0, 0));
    const Quad edge = Build(upright, p);
    EXPECT_EQ(edge.v[0].position.x, edge.v[1].position.x) << "zero width";
}

TEST(LegacyParticleQuads, SortingLeavesTheFarthestFirstAndKeepsTiesInOrder)
{
    std::vector<LegacyParticle> particles;
    // Position x records the index before sorting, so the result tells the two particles at -5
    // apart: 1 must stay ahead of 3.
    for (float z : {-1.0f, -5.0f, -3.0f, -5.0f})
        particles.push_back(ParticleAt(Vector3f(float(particles.size()), 0, z)));
    SortLegacyParticlesByDepth(particles.data(), particles.size(), Matrix4x4f());
    std::vector<float> depths, tags;
    for (const LegacyParticle& p : particles)
    {
        depths.push_back(p.position.z);
        tags.push_back(p.position.x);
    }
    EXPECT_EQ(depths, (std::vector<float>{-5, -5, -3, -1}));
    EXPECT_EQ(tags, (std::vector<float>{1, 3, 2, 0})) << "equal keys never swap";
}

TEST_F(ParticleRendererTest, TilesRunThroughTheSheetOverLife)
{
    auto& renderer = Get<ParticleRenderer>(NewGameObject("ParticleRenderer"));
    renderer.xTile = renderer.yTile = 2;
    renderer.cycles = 1;
    renderer.RebuildUVFrames();
    ASSERT_EQ(renderer.GetUVFrames().size(), 4u);
    LegacyQuadSettings settings = Unlimited();
    // This points into the renderer's table, so the table must not be rebuilt while settings is in
    // use.
    settings.frames = renderer.GetUVFrames().data();
    settings.frameCount = 4;
    settings.totalFrames = 4;
    // Elapsed life picks the tile: 0.9 left is 0.1 * 4 = 0.4, tile 0, and 0.4 left is 0.6 * 4 =
    // 2.4, tile 2. Tiles run left to right from the top row, which starts at v = 0.5.
    const std::pair<float, std::pair<float, float>> rows[] = {
        {0.9f, {0.0f, 0.5f}}, {0.6f, {0.5f, 0.5f}}, {0.4f, {0.0f, 0.0f}}, {0.1f, {0.5f, 0.0f}}};
    for (const auto& [lifeLeft, corner] : rows)
    {
        LegacyParticle p = ParticleAt(Vector3f(0, 0, -1));
        p.energy = lifeLeft;
        const Quad quad = Build(settings, p);
        EXPECT_FLOAT_EQ(quad.v[3].u, corner.first) << lifeLeft;
        EXPECT_FLOAT_EQ(quad.v[3].v, corner.second) << lifeLeft;
        EXPECT_FLOAT_EQ(quad.v[1].u, corner.first + 0.5f) << lifeLeft;
    }
}

TEST_F(ParticleRendererTest, TileTablesAreBoundedAndOneTileIsNone)
{
    auto& renderer = Get<ParticleRenderer>(NewGameObject("ParticleRenderer"));
    // A 1 x 1 sheet needs no table, and counts below 1 are raised to 1 in the fields themselves.
    // The last row's product, about 4.6e18, does not fit in 32 bits, so the cap has to hold
    // against overflow.
    const struct
    {
        int32_t x, y;
        size_t frames;
    } rows[] = {{1, 1, 0}, {-3, 0, 0}, {3, 2, 6}, {1000, 1000, size_t(ParticleRenderer::kMaxTiles)},
                {0x7FFFFFFF, 0x7FFFFFFF, size_t(ParticleRenderer::kMaxTiles)}};
    for (const auto& row : rows)
    {
        renderer.xTile = row.x;
        renderer.yTile = row.y;
        renderer.RebuildUVFrames();
        EXPECT_EQ(renderer.GetUVFrames().size(), row.frames) << row.x << " x " << row.y;
        EXPECT_GE(renderer.xTile, 1);
        EXPECT_GE(renderer.yTile, 1);
    }
}

TEST_F(ParticleRendererTest, AnOldRendererReadsItsTileCountAsColumns)
{
    auto& renderer = Get<ParticleRenderer>(NewGameObject("ParticleRenderer"));
    StoredLegacyFields stored{{{"m_AnimatedTextureCount", 4, true}}, 1};
    SafeReadStored(stored, renderer);
    EXPECT_EQ(renderer.xTile, 4);
    EXPECT_EQ(renderer.yTile, 1);
}

TEST_F(ParticleRendererTest, BoundsFollowTheEmitterAndVanishWithoutOne)
{
    EllipsoidParticleEmitter& emitter = NewPointEmitter(100, 3, "ParticleRenderer");
    auto& renderer = Get<ParticleRenderer>(*emitter.GetGameObject());
    TransformOf(*emitter.GetGameObject()).SetPosition(Vector3f(1, 2, 3));
    UpdateLegacyParticles(0.02f);
    ASSERT_EQ(emitter.GetParticles().size(), 2u);
    EXPECT_TRUE(renderer.IsQueuedForUpdate());
    renderer.UpdateRenderer();
    AABB box;
    renderer.GetWorldAABB(box);
    EXPECT_EQ(box.m_Center, Vector3f(1, 2, 3));
    // 0.7071 is half the diagonal of a unit square, so the box covers a quad of size 0.1 at any
    // roll angle.
    EXPECT_NEAR(box.m_Extent.x, 0.1f * 0.70710677f, 1e-6f);

    auto& alone = Get<ParticleRenderer>(NewGameObject("ParticleRenderer"));
    alone.SetQueuedForUpdate(true);
    alone.UpdateRenderer();
    EXPECT_FALSE(alone.IsQueuedForUpdate());
    alone.GetWorldAABB(box);
    // box still holds the first renderer's extent, so this zero has to be written by the call.
    EXPECT_EQ(box.m_Extent, Vector3f(0, 0, 0));
}
} // namespace

namespace
{
TEST(LegacyParticleQuads, TheStableSortGivesTheExchangeSortsOrder)
{
    XorShiftRandom random(7);
    std::vector<LegacyParticle> particles;
    for (int i = 0; i < 500; ++i)
    {
        // Few distinct depths, so that ties are common; x tells them apart.
        const float z = -float(random.Get() % 20);
        particles.push_back(ParticleAt(Vector3f(float(i), random.GetFloat(), z)));
    }
    Matrix4x4f view;
    view.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), Vector3f(1, 1, 1));
    // Copied before either sort, as both reorder their array in place.
    std::vector<LegacyParticle> reference = particles;
    ExchangeSortLegacyParticlesByDepth(reference.data(), reference.size(), view);
    SortLegacyParticlesByDepth(particles.data(), particles.size(), view);
    for (size_t i = 0; i < particles.size(); ++i)
        ASSERT_EQ(particles[i].position.x, reference[i].position.x) << i;
}
} // namespace
