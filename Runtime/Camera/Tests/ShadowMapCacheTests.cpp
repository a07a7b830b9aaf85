/*
 * Checks a table of shadow maps keyed by light, and above all which pooled textures it hands back
 * and when. Each test takes small textures from the fixture's pool through Map(), offers them with
 * Insert, then compares the pool's taken and free counts with what the cache should still hold.
 * The last test goes through a Camera, whose cleanup keeps or empties its cache according to a
 * stereo flag in the shared render services.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/TemporaryPoolTestSupport.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowMaps.h"

namespace
{
// The engine's pool and two lights; the cache under test is the camera's own
// kind, made and destroyed through its factory functions.
struct ShadowMapCacheCase : testing::Test
{
    // Declared first so that it is destroyed last: the destructor body destroys the cache, then
    // the lights go, and the pool is still there for both.
    TemporaryPoolScope scope;
    TempRenderTexturePool& pool = scope.Pool();
    ShadowMapCache* cache = ShadowMapCache::Create();
    struct LightDeleter
    {
        void operator()(Light* light) const
        {
            // Must run before the delete, which is why the lights need their own deleter rather
            // than the default one.
            Object::ReleaseBeforeDelete(light);
            delete light;
        }
    };
    std::unique_ptr<Light, LightDeleter> first = MakeLight(), second = MakeLight();

    ~ShadowMapCacheCase() override { ShadowMapCache::Destroy(cache); }

    static std::unique_ptr<Light, LightDeleter> MakeLight()
    {
        std::unique_ptr<Light, LightDeleter> light(new Light(kMemBaseObject, 0));
        Object::AssignNewInstanceID(light.get());
        return light;
    }
    CachedShadowMap Map()
    {
        CachedShadowMap map;
        // The same request every time, so a texture that one map gave back fits a later call.
        map.texture = pool.GetTempBuffer(16, 16, 0, 0, 0, kTempBufferReadWriteDefault, 1);
        EXPECT_NE(map.texture, nullptr);
        return map;
    }
};

TEST_F(ShadowMapCacheCase, TheFirstRecordStaysAndTheRefusedTextureGoesBack)
{
    CachedShadowMap kept = Map(), refused = Map();
    kept.cascadeCount = 2;
    EXPECT_TRUE(ShadowMapCache::Insert(*cache, kept, first.get()));
    EXPECT_FALSE(ShadowMapCache::Insert(*cache, refused, first.get()));
    const CachedShadowMap* found = ShadowMapCache::Find(*cache, first.get());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->texture, kept.texture);
    EXPECT_EQ(found->cascadeCount, 2);
    EXPECT_EQ(pool.GetTakenCount(), 1u); // the refused copy's texture is free again
    EXPECT_EQ(pool.GetFreeCount(), 1u);

    // Offering the stored texture again releases nothing.
    EXPECT_FALSE(ShadowMapCache::Insert(*cache, kept, first.get()));
    EXPECT_EQ(pool.GetTakenCount(), 1u);
}

TEST_F(ShadowMapCacheCase, ClearReturnsExactlyTheStoredTexturesOnce)
{
    ShadowMapCache::Clear(*cache); // empty: nothing happens
    EXPECT_EQ(pool.GetFreeCount(), 0u);

    // Three textures are taken but only two get cached, so Clear has to leave 3 - 2 = 1 taken and
    // 2 free.
    const CachedShadowMap a = Map(), b = Map(), untouched = Map();
    ShadowMapCache::Insert(*cache, b, second.get());
    ShadowMapCache::Insert(*cache, a, first.get());
    EXPECT_EQ(ShadowMapCache::Find(*cache, nullptr), nullptr);
    ShadowMapCache::Clear(*cache);
    EXPECT_TRUE(cache->IsEmpty());
    EXPECT_EQ(ShadowMapCache::Find(*cache, first.get()), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 1u); // only the uncached one is still out
    EXPECT_EQ(pool.GetFreeCount(), 2u);

    // A second clear hands nothing back twice, and the pool gives each free
    // texture to one request only.
    ShadowMapCache::Clear(*cache);
    EXPECT_EQ(pool.GetFreeCount(), 2u);
    // Exactly two textures are free here. One entered twice in the free list would come back from
    // both calls and make them equal.
    RenderTexture* reusedA = Map().texture;
    RenderTexture* reusedB = Map().texture;
    EXPECT_NE(reusedA, reusedB);
    EXPECT_NE(reusedA, untouched.texture);
    EXPECT_NE(reusedB, untouched.texture);
}

TEST_F(ShadowMapCacheCase, AStereoCameraKeepsItsMapsUntilBothEyesHaveRendered)
{
    Camera camera;
    GetCameraRenderServices().screenInStereo = true;
    ShadowMapCache::Insert(camera.GetShadowMapCache(), Map(), first.get());
    camera.CleanupAfterRendering(nullptr);
    EXPECT_NE(ShadowMapCache::Find(camera.GetShadowMapCache(), first.get()), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 1u);
    // With the flag off, the same call empties the cache and the taken count falls from 1 to 0.
    GetCameraRenderServices().screenInStereo = false;
    camera.CleanupAfterRendering(nullptr);
    EXPECT_EQ(ShadowMapCache::Find(camera.GetShadowMapCache(), first.get()), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 0u);
    camera.CleanupBeforeDestroy();
}
} // namespace
