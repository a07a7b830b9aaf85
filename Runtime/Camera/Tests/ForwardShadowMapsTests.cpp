/*
 * Runs ForwardShadowMaps against a recording shadow-map service and checks which lights get
 * records, which jobs start and which texture each light ends up with. Receivers are added first,
 * then PrepareShadowMaps begins the jobs, RenderShadowMaps fills the textures and
 * ReleaseShadowJobs gives the jobs back. The service writes each request to a log, so a test can
 * compare the exact order of calls. The fixture owns the cache and hands it out through Context(),
 * so maps put there before or during a run can be looked up directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ForwardShadowMaps.h"
#include "Runtime/Camera/Tests/TemporaryPoolTestSupport.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// A shadow-map service that records what the loop asks of it.
class RecordingShadowService : public ShadowMapService
{
public:
    // A job is its light's instance ID.
    static int JobID(const ShadowMapJobHeader* job) { return static_cast<int>(reinterpret_cast<intptr_t>(job)); }

    // One line per request, made of a verb and, except for "cascades", the light's instance ID.
    // Comparing the whole list also catches calls too many or in the wrong order.
    std::vector<std::string> log;
    // Grows together with the "begin" lines, so entry 0 belongs to the first job begun.
    std::vector<MinMaxAABB> jobBounds;
    bool screenSpace = false;
    RenderTexture* shadowMap = nullptr; // what every render produces
    // A made-up address that is only compared, never dereferenced. The stereo test puts a real
    // pool texture here, as that one is handed back to the pool.
    RenderTexture* mask = reinterpret_cast<RenderTexture*>(0x2000); // what every collection produces

    ShadowMapJobHeader* BeginShadowMap(CullResults&, const CulledLight& light, const MinMaxAABB& bounds) override
    {
        log.push_back("begin " + std::to_string(light.light->GetInstanceID()));
        jobBounds.push_back(bounds);
        // The job pointer is the instance ID in disguise and must not be dereferenced. It counts
        // as a job only because the ID is not zero, which AddLight sees to.
        return reinterpret_cast<ShadowMapJobHeader*>(static_cast<intptr_t>(light.light->GetInstanceID()));
    }
    bool RenderShadowMap(ShadowMapJobHeader& job, CachedShadowMap& out) override
    {
        log.push_back("render " + std::to_string(JobID(&job)));
        out.texture = shadowMap;
        // Marks the matrix with the job's ID, so each light's result differs.
        out.worldToShadow[0].Get(0, 3) = static_cast<float>(JobID(&job));
        return true;
    }
    RenderTexture* CollectScreenSpaceShadows(const CulledLight& light, const CachedShadowMap&) override
    {
        log.push_back("collect " + std::to_string(light.light->GetInstanceID()));
        return mask;
    }
    void SetCascadeShaderState(const CachedShadowMap&) override { log.push_back("cascades"); }
    void ReleaseJob(ShadowMapJobHeader* job) override
    {
        log.push_back("release " + std::to_string(JobID(job)));
    }
    bool SupportsScreenSpaceShadows() const override { return screenSpace; }
};

struct ForwardShadowMapsTest : ::testing::Test
{
    TestGfxDevice device;
    ShaderKeywordSet keywords;
    RecordingShadowService service;
    ShadowMapCache cache;
    CullResults cullResults;
    struct LightDeleter
    {
        // The lights come from plain new and not from the object factory, so the release step has
        // to be called by hand before delete.
        void operator()(Light* light) const
        {
            Object::ReleaseBeforeDelete(light);
            delete light;
        }
    };
    // Owns the lights; the records in culled only point to them.
    std::vector<std::unique_ptr<Light, LightDeleter>> lights;
    std::vector<CulledLight> culled;

    ForwardShadowMapsTest()
    {
        // AddLight returns references into this vector, and growing it would leave them dangling.
        // A test may therefore add at most eight lights unless this number goes up too.
        culled.reserve(8);
        // A real texture object, because its width and height are read for the shadow offsets. The
        // two sides differ so that swapping them would be noticed.
        map = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemDefault));
        map->SetWidth(256);
        map->SetHeight(128);
        service.shadowMap = map;
    }
    ~ForwardShadowMapsTest() override { DeleteSingleObject(map); }

    RenderTexture* map = nullptr;

    static std::string Id(const CulledLight& light) { return std::to_string(light.light->GetInstanceID()); }

    CulledLight& AddLight(int type, const Vector3f& position, float range)
    {
        std::unique_ptr<Light, LightDeleter> light(new Light(kMemBaseObject, 0));
        // The ID has to exist before the light is used, since it serves as job handle and as name
        // in the log.
        Object::AssignNewInstanceID(light.get());
        ShadowSettings shadows;
        shadows.type = 1;
        // Strength 0.75 reaches the shader as 1 - 0.75 = 0.25, which the screen-space test looks
        // for in _LightShadowData.
        shadows.strength = 0.75f;
        light->SetShadows(shadows);
        CulledLight record;
        record.light = light.get();
        record.lightType = type;
        record.position = position;
        record.range = range;
        lights.push_back(std::move(light));
        culled.push_back(record);
        return culled.back();
    }

    ForwardShadowContext Context()
    {
        // The context holds pointers to the fixture's members, so each ForwardShadowMaps built
        // from it shares the same service, log and cache.
        ForwardShadowContext context;
        context.device = &device;
        context.keywords = &keywords;
        context.service = &service;
        context.cache = &cache;
        context.cullResults = &cullResults;
        context.shadowDistance = 20.0f;
        context.farClip = 100.0f;
        context.fadeDistances[0] = 20.0f;
        context.fadeDistances[1] = 20.0f;
        return context; // camera at the origin looking down -z (identity view)
    }
};

// Centre and half sizes: x and y run from -1 to 1, z from -6 to -4.
const AABB kUnitBox(Vector3f(0, 0, -5), Vector3f(1, 1, 1));

TEST_F(ForwardShadowMapsTest, OnlyDirectionalLightsBeyondTheShadowDistanceGetRecords)
{
    ForwardShadowMaps shadows(Context());
    const CulledLight& farPoint = AddLight(kLightPoint, Vector3f(0, 0, -40), 5);   // 35 beyond the camera
    const CulledLight& nearSpot = AddLight(kLightSpot, Vector3f(0, 0, -24), 5);    // 19: within 20
    // Far away and with range 0, yet it must get a record: the distance test does not apply to
    // directional lights.
    const CulledLight& directional = AddLight(kLightDirectional, Vector3f(0, 0, -500), 0);
    shadows.AddShadowReceiver(kUnitBox, farPoint);
    shadows.AddShadowReceiver(kUnitBox, nearSpot);
    shadows.AddShadowReceiver(kUnitBox, directional);
    // This box spans x from 2 to 4. Joined with the first one's -1 to 1, the spot's bounds become
    // -1 to 4.
    shadows.AddShadowReceiver(AABB(Vector3f(3, 0, -5), Vector3f(1, 1, 1)), nearSpot);
    // Four calls leave two records: the far point light is dropped and the spot's second receiver
    // joins its existing record.
    ASSERT_EQ(shadows.GetOtherShadowedLights().size(), 2u);
    EXPECT_EQ(shadows.Find(&farPoint), nullptr);
    const ShadowedLight& spot = *shadows.Find(&nearSpot);
    EXPECT_EQ(spot.receiverBounds.m_Min.x, -1.0f);
    EXPECT_EQ(spot.receiverBounds.m_Max.x, 4.0f); // the second receiver grew the record
    EXPECT_NE(shadows.Find(&directional), nullptr);
}

TEST_F(ForwardShadowMapsTest, CachedLightsAreNotRenderedAgainAndEmptyBoundsStartNoJob)
{
    const CulledLight& main = AddLight(kLightDirectional, Vector3f(), 0);
    const CulledLight& cachedSpot = AddLight(kLightSpot, Vector3f(0, 0, -5), 10);
    CachedShadowMap cached;
    cached.texture = reinterpret_cast<RenderTexture*>(0x3000);
    // A marker value that the service does not write, so finding it on the spot later proves that
    // the matrix came from the cache.
    cached.worldToShadow[0].Get(1, 3) = 42.0f;
    // Has to happen before PrepareShadowMaps, where a light found in the cache is spared its job.
    ShadowMapCache::Insert(cache, cached, cachedSpot.light);

    ForwardShadowMaps shadows(Context());
    shadows.AddMainLightReceiver(kUnitBox, main);
    shadows.AddShadowReceiver(kUnitBox, cachedSpot);
    shadows.PrepareShadowMaps();
    EXPECT_EQ(service.log, std::vector<std::string>{"begin " + Id(main)});
    // The job covers the receivers with a 0.01 margin.
    EXPECT_FLOAT_EQ(service.jobBounds[0].m_Min.x, -1.01f);
    // The box's nearest z is -4, and -4 + 0.01 = -3.99.
    EXPECT_FLOAT_EQ(service.jobBounds[0].m_Max.z, -3.99f);
    EXPECT_TRUE(shadows.RenderShadowMaps());
    EXPECT_EQ(service.log, (std::vector<std::string>{"begin " + Id(main), "render " + Id(main)}));
    const ShadowedLight& spot = *shadows.Find(&cachedSpot);
    EXPECT_EQ(spot.texture, cached.texture);
    EXPECT_EQ(spot.worldToShadow.Get(1, 3), 42.0f);
    // The rendered map went into the cache for the next loop of this camera.
    ASSERT_NE(ShadowMapCache::Find(cache, main.light), nullptr);
    shadows.ReleaseShadowJobs();
    EXPECT_EQ(service.log.back(), "release " + Id(main));

    ForwardShadowMaps empty(Context());
    const CulledLight& other = AddLight(kLightDirectional, Vector3f(), 0);
    empty.AddShadowReceiver(AABB(), other);
    // Overwrites the record's bounds with a default MinMaxAABB, the empty box, to reach the case
    // of a shadowed light with nothing to cover.
    const_cast<ShadowedLight&>(empty.GetOtherShadowedLights()[0]).receiverBounds = MinMaxAABB();
    empty.PrepareShadowMaps();
    EXPECT_EQ(empty.GetOtherShadowedLights()[0].job, nullptr);
    // Still the begin, render and release of the first run, so the empty record asked the service
    // for nothing.
    EXPECT_EQ(service.log.size(), 3u);
}

TEST_F(ForwardShadowMapsTest, AMainLightWithoutMapOrJobIsNotShadowed)
{
    ForwardShadowMaps shadows(Context());
    ForwardShadowContext noService = Context();
    // With no service and nothing in the cache, the main light can get neither a job nor a
    // finished map.
    noService.service = nullptr;
    ForwardShadowMaps withoutService(noService);
    const CulledLight& main = AddLight(kLightDirectional, Vector3f(), 0);
    withoutService.AddMainLightReceiver(kUnitBox, main);
    withoutService.PrepareShadowMaps();
    // The receiver was added, but preparing withdraws the main light when it has no map to come,
    // so callers can take null as unshadowed.
    EXPECT_EQ(withoutService.GetMainShadowedLight(), nullptr);
    EXPECT_FALSE(withoutService.RenderShadowMaps());
}

TEST_F(ForwardShadowMapsTest, DirectionalMapsAreCollectedIntoScreenSpaceMasks)
{
    // Set before the run, as this is the switch that makes directional maps go through collection.
    service.screenSpace = true;
    const CulledLight& main = AddLight(kLightDirectional, Vector3f(), 0);
    ForwardShadowMaps shadows(Context());
    shadows.AddMainLightReceiver(kUnitBox, main);
    shadows.PrepareShadowMaps();
    shadows.RenderShadowMaps();
    // The cascade state is set before the collection, which depends on it.
    EXPECT_EQ(service.log, (std::vector<std::string>{"begin " + Id(main), "render " + Id(main), "cascades",
                                                     "collect " + Id(main)}));
    // The mask replaces the shadow map both on the light and in the cache, so a later cache hit
    // would skip the collection as well.
    EXPECT_EQ(shadows.GetMainShadowedLight()->texture, reinterpret_cast<RenderTexture*>(0x2000));
    EXPECT_EQ(ShadowMapCache::Find(cache, main.light)->texture, reinterpret_cast<RenderTexture*>(0x2000));
    // The collection read the map's receiver values: texel offsets of a 256 x 128 map.
    const BuiltinVector offset = device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf("_ShadowOffsets3"));
    // Half a texel on each axis: 0.5 / 256 is about 0.00195 and 0.5 / 128 about 0.0039.
    EXPECT_FLOAT_EQ(offset.x, 0.5f / 256.0f);
    EXPECT_FLOAT_EQ(offset.y, 0.5f / 128.0f);
    const BuiltinVector data = device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf("_LightShadowData"));
    EXPECT_FLOAT_EQ(data.x, 0.25f);
}
// In stereo the mask is a temporary of this call alone: the cache keeps the
// shadow map, and the end of the call hands the mask back to the pool.
TEST_F(ForwardShadowMapsTest, AStereoMaskGoesBackToThePoolAtTheEndOfTheCall)
{
    TemporaryPoolScope temporaries;
    service.screenSpace = true;
    // Taken from the pool here on behalf of the service, which is why the taken count stands at 1
    // until the jobs are released.
    service.mask = temporaries.Pool().GetTempBuffer(16, 16, 0, 0, 0, 0, 1);
    const CulledLight& main = AddLight(kLightDirectional, Vector3f(), 0);
    ForwardShadowContext context = Context();
    context.stereo = true;
    {
        ForwardShadowMaps shadows(context);
        shadows.AddMainLightReceiver(kUnitBox, main);
        shadows.PrepareShadowMaps();
        shadows.RenderShadowMaps();
        // The light uses the mask while the cache keeps the plain map. Caching the mask would
        // leave an entry pointing at a texture the pool may hand out again.
        EXPECT_EQ(shadows.GetMainShadowedLight()->texture, service.mask);
        EXPECT_EQ(ShadowMapCache::Find(cache, main.light)->texture, map);
        EXPECT_EQ(temporaries.Pool().GetTakenCount(), 1u);
        shadows.ReleaseShadowJobs();
        // ReleaseShadowJobs itself returns the mask; the count is already 0 before the object is
        // destroyed.
        EXPECT_EQ(temporaries.Pool().GetTakenCount(), 0u);
    }
    // The mask went back to the pool's free list instead of being destroyed, and leaving the block
    // did not return it a second time.
    EXPECT_EQ(temporaries.Pool().GetFreeCount(), 1u);
}
} // namespace
