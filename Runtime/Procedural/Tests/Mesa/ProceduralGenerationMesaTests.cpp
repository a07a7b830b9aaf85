// A procedural material generated end to end on the OpenGL ES device over
// Mesa: the sample material (a checker and an image input) is linked and
// computed on the system's worker, its outputs land on the device (read
// back texel for texel), and a second load of the cached material shows
// the same texels without computing, from "__info" and one ".cache" file
// per output.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "Kits/Procedural/Procedural.h"
#include "Runtime/DownloadCache/CachingManager.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Procedural/Tests/Mesa/TexelReadBack.h"
#include "Runtime/Procedural/Tests/SubstanceSample.h"

namespace fs = std::filesystem;

// Value-pass output queues: each one asks the kit to compute.
std::atomic<int> gQueuedComputations{0};
extern "C" {
unsigned int __real_substanceHandleQueueOutputs(SubstanceHandle*, unsigned int, const unsigned int*, unsigned int,
                                                void*);
unsigned int __wrap_substanceHandleQueueOutputs(SubstanceHandle* handle, unsigned int flags, const unsigned int* uids,
                                                unsigned int count, void* reserved)
{
  // Queues with other flags are forwarded uncounted. The counter is atomic because the worker may
  // raise it while the test thread reads it.
  if (flags == 2)
    ++gQueuedComputations;
  return __real_substanceHandleQueueOutputs(handle, flags, uids, count, reserved);
}
}

namespace
{
class ProceduralGenerationMesaTest : public ::testing::Test
{
protected:
  // The file system comes up before the caching manager, which gets the fresh temporary folder as
  // its root. The substance system is not created here: it must already exist, so its absence
  // stops the set-up.
  void SetUp() override
  {
    // A writable array, since mkdtemp replaces the six X characters in place with the name it
    // picked.
    char pattern[] = "/tmp/kyvex-substance-mesa-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Root = pattern;
    CreateFileSystem();
    GetCachingManager().Initialize(m_Root);
    ASSERT_NE(GetSubstanceSystem(), nullptr);
    m_Archive = &New<SubstanceArchive>();
    m_Archive->GetPackageData()->packageData = SamplePackage();
    m_Picture = &New<Texture2D>();
    m_Picture->InitTexture(2, 2, kTexFormatRGBA32, 0);
    const ColorRGBA32 pixels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    m_Picture->SetPixels32(0, pixels, 4);
  }
  void TearDown() override
  {
    // Newest first: the textures and materials of each load go before the picture and the archive
    // they refer to. The cache and then the file system are shut down after the objects, the
    // reverse of SetUp.
    for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
      DestroyObjectByInstanceID(*id);
    GetCachingManager().Shutdown();
    DestroyFileSystem();
    fs::remove_all(m_Root);
  }
  template<class T>
  T& New()
  {
    T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(object.GetInstanceID());
    return object;
  }
  // A load of the sample material with loading behaviour 4 (cached).
  ProceduralMaterial& Load()
  {
    ProceduralMaterial& material = New<ProceduralMaterial>();
    std::vector<ProceduralTexture*> textures = {&New<ProceduralTexture>(), &New<ProceduralTexture>()};
    FillSampleMaterial(material, *m_Archive, textures, {kSampleChecker, kSampleImage}, m_Picture,
                       kSubstanceLoadingCached, 0);
    // Both loads get this same hash, which is what lets the second find the files of the first.
    // CacheFolder looks in the folder whose name begins with the same 7, so the two must change
    // together.
    material.GetSubstanceData().m_Hash.bytes()[0] = 7;
    material.AwakeAfterLoad(kDidLoadFromFile);
    return material;
  }
  // Drives the frames by hand, because the worker's results are applied and uploaded in Update on
  // this thread. Returns true at once when nothing is pending, and false after five seconds, so a
  // stuck worker fails the test instead of hanging it.
  bool RunUntilIdle()
  {
    SubstanceSystem& system = *GetSubstanceSystem();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (system.IsProcessing())
    {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      system.Update(0);
      Thread::Sleep(0.001);
    }
    return true;
  }
  static ProceduralTexture& TextureOf(ProceduralMaterial& material, size_t index)
  {
    return *static_cast<ProceduralTexture*>(InstanceIDToObject(material.GetTextures()[index].GetInstanceID()));
  }
  std::vector<std::string> CacheFolder() const
  {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_Root + "/KyvexCache/Shared/7000000000000000"))
      names.push_back(entry.path().filename());
    // Directory iteration has no fixed order. After sorting, names that start with a digit come
    // before "__info".
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string m_Root;
  SubstanceArchive* m_Archive = nullptr;
  Texture2D* m_Picture = nullptr;
  std::vector<int> m_Objects;
};

TEST_F(ProceduralGenerationMesaTest, TheSampleMaterialDrawsItsCheckerAndASecondLoadComesFromTheCache)
{
  gQueuedComputations = 0;
  ProceduralMaterial& first = Load();
  ASSERT_TRUE(RunUntilIdle());
  // Shows that the wrapper does see computations; without this, the zero expected after the second
  // load would prove nothing.
  EXPECT_GE(gQueuedComputations.load(), 1);
  const std::vector<uint8_t> checker = ReadBackTexels(TextureOf(first, 0), 4, 4);
  const std::vector<uint8_t> black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
    {
      const std::vector<uint8_t> texel(checker.begin() + (y * 4 + x) * 4, checker.begin() + (y * 4 + x) * 4 + 4);
      // The checker has squares of 2 x 2 texels. Texel (2, 1) gives 1 + 0 = 1, odd, so white;
      // texel (3, 2) gives 1 + 1 = 2, even, so black.
      EXPECT_EQ(texel, ((x / 2 + y / 2) % 2 == 0 ? black : white)) << x << ", " << y;
    }
  // Not compared with fixed colours: it is the reference for the second load's image output.
  const std::vector<uint8_t> image = ReadBackTexels(TextureOf(first, 1), 4, 4);
  EXPECT_EQ(CacheFolder(), (std::vector<std::string>{"100.cache", "101.cache", "__info"}));

  // Reset before the second load, since the worker may start on it before Load returns to the
  // test.
  gQueuedComputations = 0;
  ProceduralMaterial& second = Load();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(gQueuedComputations.load(), 0) << "nothing computed";
  EXPECT_EQ(ReadBackTexels(TextureOf(second, 0), 4, 4), checker);
  EXPECT_EQ(ReadBackTexels(TextureOf(second, 1), 4, 4), image);
  // The cached load neither adds files to the folder nor removes any.
  EXPECT_EQ(CacheFolder(), (std::vector<std::string>{"100.cache", "101.cache", "__info"}));
}
} // namespace
