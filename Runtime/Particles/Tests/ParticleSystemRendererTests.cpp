// The particle renderer's bytes on a recording device: quad corners and
// sheet frames, chunking and runs, the sort orders, the size limit, mesh
// particles and the drawing of renderer-less child systems.
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
// Reads a whole ParticleVertex from the vertex's first byte, so it fits only draws made of quads.
// Mesh particles have a shorter vertex and are read field by field.
ParticleVertex Quad(const DrawnChunk& chunk, size_t vertex)
{
    return chunk.Read<ParticleVertex>(vertex, 0);
}

// The render arrays of one opaque white particle of size 2.
ParticleRenderArrays OneWhiteParticle()
{
    // The sheetFrame array is left empty, which the quad writer takes to mean that there is no
    // sheet. Tests that want one fill it with a single entry, to match the count.
    ParticleRenderArrays arrays;
    arrays.count = 1;
    arrays.color.resize_initialized(1, ColorRGBA32(255, 255, 255, 255));
    arrays.size.resize_initialized(1, 2.0f);
    return arrays;
}

// Tests put particles straight into a stopped system's buffer, draw them with Render and read the
// recorded vertices back through DrawnAt or QuadCentres. No simulation step runs in between, so
// the drawn values follow from the filled ones alone.
class ParticleRendererTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        for (int source : {0, 1, 2, 3, 7})
            channels.Add(source, source);
        camera.farPlaneWorldWidth = 1e6f;  // no size limit unless a test sets one
    }
    void TearDown() override
    {
        // Meshes are kept by instance ID and not by pointer, since a test may have destroyed one
        // itself. The lookup then finds nothing and the mesh is not deleted twice.
        for (int id : meshes)
            if (Object* mesh = FindLoadedObject(id))
                DeleteSingleObject(mesh);
        ParticleTest::TearDown();
    }

    ParticleSystemRenderer& AddRenderer(ParticleSystem& system)
    {
        // The renderer is made and attached by hand because NewPlainSystem gives a system without
        // one, which the tests of renderer-less children rely on.
        auto& renderer = *static_cast<ParticleSystemRenderer*>(
            Object::CreateByClassID(ParticleSystemRenderer::kClassID, 0, kMemBaseObject));
        renderer.ResetToDefaults();
        system.GetGameObject()->AppendComponentRaw(&renderer);
        return renderer;
    }
    // A stopped system with a renderer, holding `positions` (size 2, white,
    // ages from `ages` or 50).
    ParticleSystem& SystemWith(const std::vector<Vector3f>& positions, const std::vector<float>& ages = {},
                               bool world = true)
    {
        // No rate and no play on awake: the buffer holds just what Fill puts there.
        ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 0.0f, [&](ParticleSystem& s) {
            s.GetSettings().playOnAwake = false;
            s.GetSettings().moveWithTransform = !world;
        });
        AddRenderer(system);
        Fill(system.GetParticles(), positions, ages);
        return system;
    }
    // The ages must be empty or as many as the positions, as they are read by the same index.
    // Velocities are zero, so a quad's shape owes nothing to motion.
    static void Fill(ParticleBuffer& buffer, const std::vector<Vector3f>& positions, const std::vector<float>& ages)
    {
        buffer.SetSize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            buffer.position[i] = positions[i];
            buffer.velocity[i] = buffer.animatedVelocity[i] = Vector3f::zero;
            buffer.rotation[i] = 0.0f;
            buffer.size[i] = 2.0f;
            buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
            // Seeds start at 1, so each particle has its own and none is 0.
            buffer.randomSeed[i] = uint32_t(i + 1);
            buffer.agePercent[i] = ages.empty() ? 50.0f : ages[i];
            buffer.invStartLifetime[i] = 1.0f;
            // The axis array is written only in a buffer that uses it.
            if (buffer.usesAxisOfRotation)
                buffer.axisOfRotation[i] = Vector3f::yAxis;
        }
    }
    // Follows the pointer without a check, so the system must have been given a renderer first.
    static ParticleSystemRenderer& RendererOf(ParticleSystem& system) { return *system.GetRenderer(); }

    void Render(ParticleSystem& system) { RendererOf(system).RenderWithCamera(device, channels, camera); }

    DrawnChunk DrawnAt(size_t index) const { return ReadDrawnChunk(device, index); }
    // The centre of each drawn quad, in drawing order.
    std::vector<Vector3f> QuadCentres(size_t draw = 0) const
    {
        const DrawnChunk chunk = DrawnAt(draw);
        std::vector<Vector3f> centres;
        for (size_t q = 0; q + 4 <= chunk.VertexCount(); q += 4)
            centres.push_back((Quad(chunk, q).position + Quad(chunk, q + 2).position) * 0.5f);
        return centres;
    }

    Mesh& NewMesh(const std::vector<Vector3f>& positions, const std::vector<std::vector<UInt32>>& subMeshes,
                  int topology = kPrimitiveTriangles)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemDefault));
        meshes.push_back(mesh->GetInstanceID());
        mesh->SetVertices(positions.data(), UInt32(positions.size()));
        // The number of sub-meshes is set before the indices, which are then stored in the
        // sub-mesh named by s.
        mesh->SetSubMeshCount(UInt32(subMeshes.size()));
        for (size_t s = 0; s < subMeshes.size(); ++s)
            mesh->SetIndices(subMeshes[s].data(), UInt32(subMeshes[s].size()), UInt32(s), topology, 0);
        return *mesh;
    }

    TestGfxDevice device;
    VertexChannelBindings channels;  // position, normal, colour, uv 0, tangent
    ParticleRenderCamera camera;     // at the origin, looking down -z
    std::vector<int> meshes;
};

TEST_F(ParticleRendererTest, ABillboardHasItsCornersAndUVsInTheParticleVertex)
{
    ParticleSystem& system = SystemWith({Vector3f(3, 4, -5)});
    system.GetParticles().color[0] = ColorRGBA32(10, 20, 30, 40);
    Render(system);
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    const DrawnChunk chunk = DrawnAt(0);
    // Position 12, normal 12, colour 4, texture coordinates 8 and tangent 16 bytes.
    EXPECT_EQ(chunk.stride, 52u);
    ASSERT_EQ(chunk.VertexCount(), 4u);
    // Corners run from the top left clockwise as the camera sees them. A size of 2 puts each 1
    // from the centre on both axes, and the texture's v is 1 at the top.
    const Vector3f corners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    const Vector2f uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (size_t c = 0; c < 4; ++c)
    {
        const ParticleVertex v = Quad(chunk, c);
        EXPECT_TRUE(CompareApproximately(v.position, Vector3f(3, 4, -5) + corners[c])) << c;
        EXPECT_EQ(v.uv, uvs[c]) << c;
        // The tangent's x and y carry the texture coordinates of the next sheet tile and its z the
        // blend towards it. Without a sheet both tiles are the whole texture.
        EXPECT_EQ(v.tangent.x, uvs[c].x);
        EXPECT_EQ(v.tangent.y, uvs[c].y);
        EXPECT_EQ(v.tangent.z, 0.0f) << "no blend without a sheet";
        EXPECT_EQ(v.color, ColorRGBA32(10, 20, 30, 40));
        EXPECT_TRUE(CompareApproximately(v.normal, Vector3f::zAxis, 1e-6f)) << "facing the camera";
    }
}

TEST_F(ParticleRendererTest, ASheetFrameGivesItsTileTheNextTileAndTheBlend)
{
    ParticleBuffer buffer;
    Fill(buffer, {Vector3f(0, 0, -5)}, {});
    ParticleRenderArrays arrays = OneWhiteParticle();
    // 0.6 of the 4 * 2 tiles is 4.8: tile 4 is shown, tile 5 comes next, and the blend is the
    // fraction 0.8.
    arrays.sheetFrame.resize_initialized(1, 0.6f);
    const ParticleQuadWriter writer(ParticleQuadSettings(), camera, Matrix4x4f(), 4, 2);
    ParticleVertex v[4];
    writer.Write(buffer, arrays, 0, 1, v);
    // Frame 4 is column 0 of row 1 (the lower row); frame 5 the next column.
    const Vector2f current[4] = {{0, 0.5f}, {0.25f, 0.5f}, {0.25f, 0}, {0, 0}};
    const Vector2f next[4] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0.25f, 0}};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(v[c].uv, current[c]) << c;
        EXPECT_EQ(Vector2f(v[c].tangent.x, v[c].tangent.y), next[c]) << c;
        EXPECT_NEAR(v[c].tangent.z, 0.8f, 1e-5f);
        EXPECT_EQ(v[c].tangent.w, 0.0f);
    }
}

// The tile a quad blends towards: the next one along the sequence its
// animation steps through, the sequence's first after its last, so that no
// tile fades into one off the sheet or, for a row animation, on another row.
TEST_F(ParticleRendererTest, ASheetsLastTileBlendsTowardsItsSequencesFirst)
{
    const struct
    {
        int tilesX, tilesY;
        bool rows;
        float sheetFrame;
        int current, next;
    } cases[] = {
        {4, 2, false, 0.45f, 3, 4},  // a row's end steps on to the next row
        {2, 2, false, 0.9f, 3, 0},   // the sheet's last tile wraps to its first
        {2, 2, true, 0.9f, 3, 2},    // a row's last tile wraps within its row
        {4, 2, true, 0.45f, 3, 0},
        {4, 2, true, 0.6f, 4, 5},
    };
    for (const auto& c : cases)
    {
        ParticleBuffer buffer;
        Fill(buffer, {Vector3f(0, 0, -5)}, {});
        ParticleRenderArrays arrays = OneWhiteParticle();
        arrays.sheetFrame.resize_initialized(1, c.sheetFrame);
        const ParticleQuadWriter writer(ParticleQuadSettings(), camera, Matrix4x4f(), c.tilesX, c.tilesY, c.rows);
        ParticleVertex v[4];
        writer.Write(buffer, arrays, 0, 1, v);
        // Gives the texture coordinates of a tile's top left corner, which is what vertex 0 holds.
        // In a 4 by 2 sheet tile 3 gives (0.75, 1) and tile 4 gives (0, 0.5). Both divisions of
        // the tile number are whole-number ones.
        auto topLeft = [&](int tile) {
            return Vector2f(float(tile % c.tilesX) / float(c.tilesX), 1.0f - float(tile / c.tilesX) / float(c.tilesY));
        };
        const Vector2f current = topLeft(c.current), next = topLeft(c.next);
        EXPECT_NEAR(v[0].uv.x, current.x, 1e-6f) << c.sheetFrame << " rows " << c.rows;
        EXPECT_NEAR(v[0].uv.y, current.y, 1e-6f) << c.sheetFrame << " rows " << c.rows;
        EXPECT_NEAR(v[0].tangent.x, next.x, 1e-6f) << c.sheetFrame << " rows " << c.rows;
        EXPECT_NEAR(v[0].tangent.y, next.y, 1e-6f) << c.sheetFrame << " rows " << c.rows;
    }
}

// The axis-aligned quads keep their world axis however the camera turns: a
// vertical quad stands square to the camera's view across the up axis, a
// horizontal one lies flat; both normals (facing setting 1) are the quad's own
// facing. The camera is turned about two axes at once, with the view built as
// a camera builds it (looking along its +z, the z row flipped).
TEST_F(ParticleRendererTest, AxisAlignedQuadsFaceTheirAxesUnderATurnedCamera)
{
    // 45 degrees about the up axis and 30 about x. A turn about one axis alone could let a quad
    // that wrongly follows the camera pass.
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f::yAxis, 0.78539816f) *
                             AxisAngleToQuaternion(Vector3f::xAxis, 0.52359878f);
    camera.view.SetTRInverse(Vector3f::zero, turn);
    // With the z row negated, points in front of the camera have a negative z in its space, as the
    // renderer expects.
    for (int column = 0; column < 4; ++column)
        camera.view.Get(2, column) = -camera.view.Get(2, column);
    const Vector3f forward = RotateVectorByQuat(turn, Vector3f::zAxis);
    // The direction back to the camera with its height taken out and its length made 1 again. The
    // pitch of 30 degrees leaves enough of it level for that.
    const Vector3f towardCamera = Normalize(Vector3f(-forward.x, 0.0f, -forward.z));
    const struct
    {
        SInt32 mode;
        Vector3f facing;
        // With corners 1 away from the centre, the square's sides are the root of 2 long, about
        // 1.414. The flat quad has no height at all.
        float upright;  // the length of the quad's sides along the up axis
    } cases[] = {
        {kParticleRenderVerticalBillboard, towardCamera, 1.4142136f},  // corners lie size / 2 out
        {kParticleRenderHorizontalBillboard, Vector3f::yAxis, 0.0f},
    };
    for (const auto& c : cases)
    {
        ParticleBuffer buffer;
        Fill(buffer, {forward * 5.0f}, {});
        ParticleRenderArrays arrays = OneWhiteParticle();
        ParticleQuadSettings settings;
        settings.renderMode = c.mode;
        const ParticleQuadWriter writer(settings, camera, Matrix4x4f(), 1, 1);
        ParticleVertex v[4];
        writer.Write(buffer, arrays, 0, 1, v);
        const Vector3f side = v[1].position - v[0].position, down = v[3].position - v[0].position;
        // The cross product of two sides is square to the quad. Its sign depends on the winding,
        // so only the line it lies on is compared here; the normals below are compared with their
        // sign.
        EXPECT_NEAR(std::fabs(Dot(Normalize(Cross(side, down)), c.facing)), 1.0f, 1e-5f) << c.mode;
        EXPECT_NEAR(std::fabs(side.y) + std::fabs(down.y), c.upright, 1e-5f) << c.mode;
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(CompareApproximately(v[k].normal, c.facing, 1e-5f)) << c.mode << " corner " << k;
    }
}

// Normals bend from the quad's corners (a round look) to the camera's back
// axis (a flat look); a billboard's corners are scaled to unit length.
TEST_F(ParticleRendererTest, TheNormalDirectionBendsNormalsFromTheCornersToTheCamera)
{
    // One over the root of 2: the corner (-1, 1) scaled to unit length is (-0.707, 0.707).
    const float d = 0.70710677f;
    const struct
    {
        SInt32 mode;
        float normalDirection;
        Vector3f normals[4];
    } cases[] = {
        {kParticleRenderBillboard, 1.0f, {Vector3f::zAxis, Vector3f::zAxis, Vector3f::zAxis, Vector3f::zAxis}},
        {kParticleRenderBillboard, 0.0f, {{-d, d, 0}, {d, d, 0}, {d, -d, 0}, {-d, -d, 0}}},
        {kParticleRenderStretched, 1.0f, {Vector3f::zAxis, Vector3f::zAxis, Vector3f::zAxis, Vector3f::zAxis}},
        {kParticleRenderStretched, 0.0f, {{1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        ParticleBuffer buffer;
        // The particle lies off the view axis, so a normal that pointed at the camera's position
        // instead of along its back axis would not pass.
        Fill(buffer, {Vector3f(3, 4, -5)}, {});
        ParticleRenderArrays arrays = OneWhiteParticle();
        ParticleQuadSettings settings;
        settings.renderMode = c.mode;
        settings.normalDirection = c.normalDirection;
        const ParticleQuadWriter writer(settings, camera, Matrix4x4f(), 1, 1);
        ParticleVertex v[4];
        writer.Write(buffer, arrays, 0, 1, v);
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(CompareApproximately(v[k].normal, c.normals[k], 1e-5f))
                << "mode " << c.mode << " direction " << c.normalDirection << " corner " << k;
    }
}

TEST_F(ParticleRendererTest, ManyQuadsDrawInChunksAndRendererRunsStayWithinAChunk)
{
    ParticleSystem& big = SystemWith(std::vector<Vector3f>(6000, Vector3f(0, 0, -5)));
    Render(big);
    ASSERT_EQ(device.drawnRanges.size(), 2u);
    // A chunk takes at most 5333 quads, so 6000 leave 667 for the second.
    EXPECT_EQ(DrawnAt(0).VertexCount(), 4u * 5333);
    EXPECT_EQ(DrawnAt(1).VertexCount(), 4u * 667);

    struct Case
    {
        size_t each;
        size_t draws;
        int batched;  // renderers told to the batch statistics
    };
    // Two renderers of 3000 make 6000 quads, too many for one chunk, so each is drawn alone and
    // nothing counts as batched. Two of 2000 make 4000, which fit into one draw that counts both.
    for (const Case c : {Case{3000, 2, 0}, Case{2000, 1, 2}})
    {
        // The device keeps adding to its records, so they are emptied for each case; DrawnAt then
        // counts from this case's first draw.
        device.drawnRanges.clear();
        device.drawnStreams.clear();
        device.drawnIndexBuffers.clear();
        device.GetFrameStats().ResetFrameCounters();
        ParticleSystem& a = SystemWith(std::vector<Vector3f>(c.each, Vector3f(0, 0, -5)));
        ParticleSystem& b = SystemWith(std::vector<Vector3f>(c.each, Vector3f(1, 0, -5)));
        BatchInstance instances[2];
        instances[0].renderer = &RendererOf(a);
        instances[1].renderer = &RendererOf(b);
        ParticleSystemRenderer::RenderMultipleWithCamera(device, BatchRun{instances, 2, 0}, channels, camera);
        ASSERT_EQ(device.drawnRanges.size(), c.draws) << c.each;
        // For 3000 each the second draw holds 12000 vertices, a whole renderer. A run cut at the
        // chunk's limit would have left only 667 quads there, so this shows that the split falls
        // between renderers.
        EXPECT_EQ(DrawnAt(c.draws - 1).VertexCount(), 4u * 2 * c.each / c.draws);
        EXPECT_EQ(device.GetFrameStats().GetStaticBatchedObjects(), uint32_t(c.batched)) << c.each;
    }
}

TEST_F(ParticleRendererTest, SortModesDrawTheirOrder)
{
    // The camera is at the origin and looks down -z, so the particle at z = 3 is behind it. The
    // ages follow another order than the depths, so that no two sort modes give the same result.
    ParticleSystem& system = SystemWith({{0, 0, -1}, {0, 0, 3}, {0, 0, -10}, {0, 0, -5}}, {90, 10, 50, 30});
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetSortMode(kParticleSortByDistance);
    Render(system);
    const std::vector<Vector3f> byDistance = {{0, 0, -10}, {0, 0, -5}, {0, 0, -1}, {0, 0, 3}};
    EXPECT_EQ(QuadCentres(0), byDistance) << "far to near, then the one behind the camera";
    // Particles in front have their negative depth as key and are drawn from the lowest up. A
    // particle behind gets a tiny negative number, above the keys of those clearly in front, and
    // so comes last.
    EXPECT_EQ(ParticleDistanceKey(camera.view, Vector3f(0, 0, 3)), -1.1920929e-7f);
    {
        // A camera away from the origin and turned, its view built as a
        // camera builds it: the key is the camera-space depth of each
        // particle in front of it, so none ties with those behind it.
        const Vector3f eye(0, 0, 40);
        const Quaternionf turn = AxisAngleToQuaternion(Vector3f::yAxis, -0.52359878f);
        Matrix4x4f view;
        view.SetTRInverse(eye, turn);
        for (int column = 0; column < 4; ++column)
            view.Get(2, column) = -view.Get(2, column);
        const Vector3f forward = RotateVectorByQuat(turn, Vector3f::zAxis);
        // Five units ahead gives -5, wherever the camera stands. Were the view's translation or
        // turn left out, the eye at z = 40 would throw the key far off.
        EXPECT_NEAR(ParticleDistanceKey(view, eye + forward * 5.0f), -5.0f, 1e-5f);
        EXPECT_EQ(ParticleDistanceKey(view, eye - forward), -1.1920929e-7f) << "behind the camera";
        ParticleBuffer buffer;
        Fill(buffer, {eye + forward * 2.0f, eye + forward * 12.0f, eye + forward * 4.0f}, {});
        // The sort moves the particles within the buffer, so their depths can be read back from it
        // in order: 2, 12, 4 becomes 12, 4, 2.
        SortParticles(buffer, nullptr, kParticleSortByDistance, view);
        const float farToNear[3] = {12.0f, 4.0f, 2.0f};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(Dot(buffer.position[i] - eye, forward), farToNear[i], 1e-4f) << i;
    }
    // Later quads cover earlier ones, so the oldest lies on top when it is last. Each mode starts
    // from the order the one before it left in the buffer.
    renderer.SetSortMode(kParticleSortOldestOnTop);
    Render(system);
    EXPECT_EQ(system.GetParticles().agePercent[0], 10.0f) << "youngest first";
    EXPECT_EQ(system.GetParticles().agePercent[3], 90.0f);
    renderer.SetSortMode(kParticleSortYoungestOnTop);
    Render(system);
    EXPECT_EQ(system.GetParticles().agePercent[0], 90.0f) << "oldest first";
    EXPECT_EQ(system.GetParticles().agePercent[3], 10.0f);
    // This is the third draw of the test, hence index 2. The oldest particle, of age 90, was
    // filled in at z = -1.
    EXPECT_EQ(QuadCentres(2).front(), Vector3f(0, 0, -1)) << "the drawn order is the buffer's";
}

TEST_F(ParticleRendererTest, TheSizeLimitIsAShareOfTheViewWidthAtTheParticlesDepth)
{
    // The width grows evenly with depth: 20 at the far plane of 100 makes 2 at depth 10.
    camera.farPlaneWorldWidth = 20.0f;
    camera.farClip = 100.0f;
    ParticleSystem& system = SystemWith({{0, 0, -10}, {0, 0, 10}});
    // Both particles ask for a size of 100, far above the limit, so the one in front shows the cut
    // and the one behind shows that there is none.
    system.GetParticles().size[0] = system.GetParticles().size[1] = 100.0f;
    Render(system);
    const DrawnChunk chunk = DrawnAt(0);
    // The view is 2 wide at depth 10: at most half of it.
    EXPECT_NEAR(Quad(chunk, 1).position.x - Quad(chunk, 0).position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(Quad(chunk, 5).position.x - Quad(chunk, 4).position.x, 100.0f, 1e-3f) << "behind: kept";
}

TEST_F(ParticleRendererTest, ARendererlessChildIsDrawnByItsParentInWorldSpace)
{
    ParticleSystem& parent = SystemWith({{0, 0, -5}});
    ParticleSystem& child = NewPlainSystem(0.0f, 1.0f, 0.0f, [](ParticleSystem& s) {
        s.GetSettings().playOnAwake = false;
        s.GetSettings().moveWithTransform = true;
    });
    // The parent is set before the position, so that the world position given next is the one the
    // child keeps.
    TransformOf(child).SetParent(&TransformOf(parent));
    TransformOf(child).SetPosition(Vector3f(10, 0, 0));
    Fill(child.GetParticles(), {{0, 1, -5}}, {});
    // The count takes in the child's particle, as the parent draws it along with its own.
    ASSERT_EQ(RendererOf(parent).CountParticlesForRendering(), 2u);
    Render(parent);
    // The child's particle at (0, 1, -5) is moved by the child's position of 10 along x, while the
    // parent's world-space one stays where it was filled in. The parent's come first.
    EXPECT_EQ(QuadCentres(0), (std::vector<Vector3f>{{0, 0, -5}, {10, 1, -5}}));

    AddRenderer(child);
    // Giving the child a renderer takes its particle out of the parent's count, or it would be
    // drawn twice.
    EXPECT_EQ(RendererOf(parent).CountParticlesForRendering(), 1u) << "a child with a renderer draws itself";
}

// A local-space system simulates in its transform's position and rotation;
// the scale is already in its particles' start offsets. Its particles are
// drawn in that frame, where its bounds are too, whatever the scale.
TEST_F(ParticleRendererTest, AScaledLocalSpaceSystemDrawsItsParticlesInTheFrameOfItsBounds)
{
    ParticleSystem& system = SystemWith({{0, 1, -5}}, {}, false);
    TransformOf(system).SetPosition(Vector3f(1, 0, 0));
    TransformOf(system).SetLocalScale(Vector3f(2, 2, 2));
    system.GetState().bounds = MinMaxAABB(Vector3f(-1, 0, -6), Vector3f(1, 2, -4));
    Render(system);
    // Only the position is added: (0, 1, -5) goes to (1, 1, -5). Had the scale of 2 been applied
    // as well, the quad would be at (1, 2, -10).
    EXPECT_EQ(QuadCentres(0), (std::vector<Vector3f>{{1, 1, -5}}));

    AABB box;
    RendererOf(system).ComputeCombinedBounds(system, box);
    // The centre is the particle's own local position, without the transform's offset: the box is
    // given in the renderer's frame and not in the world.
    EXPECT_EQ(box.m_Center, Vector3f(0, 1, -5)) << "its own box, in its own frame";
}

// A renderer-less local-space child's box is carried from the child's frame
// into its parent renderer's, so the bounds hold the particles drawn there.
TEST_F(ParticleRendererTest, ALocalSpaceChildsBoundsFollowItIntoItsParentsFrame)
{
    ParticleSystem& parent = SystemWith({{0, 0, 0}}, {}, false);
    TransformOf(parent).SetPosition(Vector3f(1, 0, 0));
    parent.GetState().bounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    ParticleSystem& child = NewPlainSystem(0.0f, 1.0f, 0.0f, [](ParticleSystem& s) {
        s.GetSettings().playOnAwake = false;
        s.GetSettings().moveWithTransform = true;
    });
    TransformOf(child).SetParent(&TransformOf(parent));
    // Set in world space, so the child stands 10 to the right of its parent, which is at 1.
    TransformOf(child).SetPosition(Vector3f(11, 0, 0));
    child.GetState().bounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    Fill(child.GetParticles(), {{0, 1, 0}}, {});

    Render(parent);
    EXPECT_EQ(QuadCentres(0), (std::vector<Vector3f>{{1, 0, 0}, {11, 1, 0}}));
    AABB box;
    RendererOf(parent).ComputeCombinedBounds(parent, box);
    // In the parent's frame the child's box runs from 9 to 11 along x. Joined with the parent's,
    // from -1 to 1, it makes -1 to 11: centre 5, extent 6.
    EXPECT_EQ(box.m_Center, Vector3f(5, 0, 0)) << "from the parent's box to the child's, 10 to its right";
    EXPECT_EQ(box.m_Extent, Vector3f(6, 1, 1));
}

TEST_F(ParticleRendererTest, TheSystemsBoundsReachTheRendererAfterAnUpdate)
{
    ParticleSystem& system = SystemWith({{1, 2, 3}}, {}, true);
    TransformOf(system).SetPosition(Vector3f(1, 0, 0));
    system.GetState().bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    AABB box;
    RendererOf(system).ComputeCombinedBounds(system, box);
    // The world box has its centre at (1, 1, 1); taking off the transform's position of 1 along x
    // gives (0, 1, 1). The extent does not change, as there is no turn.
    EXPECT_EQ(box.m_Center, Vector3f(0, 1, 1)) << "a world-space box in the renderer's frame";
    EXPECT_EQ(box.m_Extent, Vector3f(1, 1, 1));
}

TEST_F(ParticleRendererTest, MeshSlotsTakeUsableMeshesAndLetGoOfDeletedOnes)
{
    const std::vector<Vector3f> square = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Mesh& strip = NewMesh(square, {{0, 1, 2, 3}}, kPrimitiveTriangleStrip);
    Mesh& twoParts = NewMesh(square, {{0, 1, 2}, {1, 3, 2}});
    ParticleSystem& system = SystemWith({{0, 0, -5}});
    ParticleSystemRenderer& renderer = RendererOf(system);
    // The unusable mesh is put first on purpose: the rebuild has to pass over it and move the
    // strip down into slot 0, leaving no gap.
    renderer.SetMesh(0, &twoParts);
    renderer.SetMesh(1, &strip);
    renderer.RebuildMeshSlots();
    EXPECT_EQ(renderer.GetSlotMesh(0), &strip) << "the two-sub-mesh mesh is skipped";
    EXPECT_EQ(renderer.GetSlotMesh(1), nullptr);
    const dynamic_array<UInt16>& list = renderer.GetSlotTriangles(0);
    // The strip 0 1 2 3 becomes two triangles. Every second triangle of a strip winds the other
    // way, so the second is written 2 1 3 to face the same side as the first.
    EXPECT_EQ(std::vector<UInt16>(list.begin(), list.end()), (std::vector<UInt16>{0, 1, 2, 2, 1, 3}));
    DestroyObjectWithChecks(&strip);
    // The slot lets go of the mesh at once, without another rebuild, so a draw after the deletion
    // finds no dangling mesh. The list taken above is not used past this point.
    EXPECT_EQ(renderer.GetSlotMesh(0), nullptr);
}

TEST_F(ParticleRendererTest, MeshParticlesCopyTheMeshPerParticle)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 3}}, kPrimitiveTriangleStrip);
    ParticleSystem& system = SystemWith({{0, 0, -5}, {10, 0, -5}});
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.GetQuadSettings().renderMode = kParticleRenderMesh;
    renderer.SetMesh(0, &mesh);
    // The slots are filled from the assigned meshes only by a rebuild, so it has to follow
    // SetMesh.
    renderer.RebuildMeshSlots();
    system.GetParticles().color[1] = ColorRGBA32(255, 0, 128, 255);
    Render(system);
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    const DrawnChunk chunk = DrawnAt(0);
    EXPECT_EQ(chunk.topology, kPrimitiveTriangles) << "the strip is drawn as a list";
    // The second particle repeats the list with 4 added to each index, the number of vertices in
    // one copy of the mesh.
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    ASSERT_EQ(chunk.VertexCount(), 8u);
    // Position 12, normal 12, colour 4, tangent 16: no texture channel, as
    // no mesh has one.
    EXPECT_EQ(chunk.stride, 44u);
    // Vertex 7 is the last corner of the second copy: (1, 1, 0) times 2 is (2, 2, 0), and the
    // particle is at (10, 0, -5).
    EXPECT_EQ(chunk.Read<Vector3f>(7, 0), Vector3f(12, 2, -5)) << "scaled by the size 2, moved to the particle";
    // The colour starts at byte 24, after position and normal, and the tangent at 28. Vertex 5
    // belongs to the second particle, the coloured one.
    EXPECT_EQ(chunk.Read<ColorRGBA32>(5, 24), ColorRGBA32(255, 0, 128, 255)) << "white mesh x particle colour";
    EXPECT_EQ(chunk.Read<Vector4f>(5, 28), Vector4f(0, 0, 0, 0)) << "no tangents in the mesh: zeros";
}

TEST_F(ParticleRendererTest, MeshParticleIndicesPastTheVertexCountAreDropped)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 1, 3, 2}});
    ParticleSystem& system = SystemWith({{0, 0, -5}});
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.GetQuadSettings().renderMode = kParticleRenderMesh;
    renderer.SetMesh(0, &mesh);
    renderer.RebuildMeshSlots();
    // A later edit of the stored indices that no check saw.
    SharedMeshData& data = mesh.GetWritableSharedData();
    const UInt16 past = 60000;
    // Indices take 2 bytes each, so byte 8 is the fifth, in the second triangle. The mesh has 4
    // vertices, so 60000 lies far beyond them.
    std::memcpy(data.m_IndexBuffer.data() + data.m_SubMeshes[0].firstByte + 8, &past, 2);
    auto& list = const_cast<dynamic_array<UInt16>&>(renderer.GetSlotTriangles(0));
    // The slot's own list gets the same value, so the result does not depend on which of the two
    // copies the renderer draws from.
    list[4] = past;
    Render(system);
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    // The whole triangle with the bad index goes, not just the index, which would have shifted the
    // rest of the list. The first triangle is still drawn.
    EXPECT_EQ(DrawnAt(0).indices, (std::vector<uint16_t>{0, 1, 2}));
}
// The twelve stored fields after the renderer's, in their order, in every
// transfer kind; a read clamps the size limit and the normal direction.
TEST_F(ParticleRendererTest, TheRendererStoresItsTwelveFieldsAfterTheRenderersAndClampsOnRead)
{
    ParticleSystem& system = SystemWith({});
    ParticleSystemRenderer& stored = RendererOf(system);
    ParticleQuadSettings& quads = stored.GetQuadSettings();
    // The settings are a reference into the renderer, so this changes the stored object itself.
    // The size limit of -2 is out of range on purpose.
    quads = {kParticleRenderStretched, -2.0f, 0.25f, 0.5f, 3.0f, 1.5f};
    stored.SetSortMode(kParticleSortOldestOnTop);
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    std::vector<std::string> last;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        // Level 1 holds the object's direct fields; the parts of a field, such as those inside a
        // PPtr, lie deeper and are passed over.
        if (node.GetNode().m_Level == 1)
            last.push_back(std::string(node.Name()) + " " + node.Type());
    }
    // This has to be an ASSERT: with fewer than 12 entries the erase below would reach back before
    // the start of the vector.
    ASSERT_GE(last.size(), 12u);
    last.erase(last.begin(), last.end() - 12);
    EXPECT_EQ(last, (std::vector<std::string>{"m_RenderMode int", "m_MaxParticleSize float",
                                              "m_CameraVelocityScale float", "m_VelocityScale float",
                                              "m_LengthScale float", "m_SortingFudge float", "m_NormalDirection float",
                                              "m_SortMode int", "m_Mesh PPtr<Mesh>", "m_Mesh1 PPtr<Mesh>",
                                              "m_Mesh2 PPtr<Mesh>", "m_Mesh3 PPtr<Mesh>"}));

    const std::vector<UInt8> bytes = WriteStream(stored);
    // Read into a renderer on no game object.
    auto& read = *static_cast<ParticleSystemRenderer*>(
        Object::CreateByClassID(ParticleSystemRenderer::kClassID, 0, kMemBaseObject));
    read.ResetToDefaults();
    SafeReadObject(tree, bytes, read);
    // The stored renderer belongs to a game object and this one must not, so any link the read
    // brought along is cut before the object is checked and deleted.
    read.SetGameObjectInternal(nullptr);
    read.CheckConsistency();
    EXPECT_EQ(read.GetRenderMode(), kParticleRenderStretched);
    EXPECT_EQ(read.GetSortMode(), kParticleSortOldestOnTop);
    // The stored -2 comes back as 0, while the length scale of 3, which needs no clamping, comes
    // back unchanged.
    EXPECT_EQ(read.GetQuadSettings().maxParticleSize, 0.0f);
    EXPECT_EQ(read.GetQuadSettings().lengthScale, 3.0f);
    EXPECT_EQ(read.GetQuadSettings().normalDirection, 1.0f);
    // No game object owns this renderer, so the fixture's teardown would not reach it.
    DeleteSingleObject(&read);
    EXPECT_FALSE(system.IsProcedural()) << "stretched quads need each particle's velocity";
}
} // namespace
