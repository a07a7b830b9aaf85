/*
 * Checks how textures queued by a loading thread reach the device. AwakeAfterLoadThreaded puts a
 * texture on a shared list, and UploadPendingTextures, called here from the test's main thread,
 * drains that list into the recording device. The tests look at whether the list's mutex is held
 * during an upload, at a texture destroyed while queued, and at both calls running at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// 160 x 160 RGBA32: 100 KiB of pixels.
constexpr int kEdge = 160;

class PendingUploadTest : public TextureTest
{
protected:
  std::vector<Texture2D*> MakeTextures(int count)
  {
    std::vector<Texture2D*> textures;
    for (int i = 0; i < count; ++i)
    {
      Texture2D& texture = New<Texture2D>();
      EXPECT_TRUE(texture.InitTexture(kEdge, kEdge, kTexFormatRGBA32, 0));
      textures.push_back(&texture);
    }
    return textures;
  }
  // Queues the textures from a thread of their own, as the loader does.
  static void QueueFromLoadingThread(const std::vector<Texture2D*>& textures)
  {
    std::thread loader([&] {
      for (Texture2D* texture : textures)
        texture->AwakeAfterLoadThreaded();
    });
    loader.join();
  }
  // Records, at each upload, whether another thread could take the list's mutex.
  void WatchTheMutex()
  {
    device.onUpload = [this](const RecordedUpload&) {
      bool free = false;
      // The uploading thread may hold the mutex itself, so only an attempt from another thread
      // tells whether it is free.
      std::thread probe([&] {
        free = Texture2D::GetPendingUploadMutex().try_lock();
        if (free)
          Texture2D::GetPendingUploadMutex().unlock();
      });
      probe.join();
      mutexFree.push_back(free);
    };
  }
  std::vector<bool> mutexFree;
};

TEST_F(PendingUploadTest, ALargeBatchUploadsWithTheListLockedAndASmallOneAfterItIsReleased)
{
  WatchTheMutex();
  // Ten textures make 1000 KiB, enough to upload under the lock; the single one further down makes
  // 100 KiB.
  QueueFromLoadingThread(MakeTextures(10));
  Texture2D::UploadPendingTextures();
  EXPECT_EQ(mutexFree, std::vector<bool>(10, false));

  mutexFree.clear();
  QueueFromLoadingThread(MakeTextures(1));
  Texture2D::UploadPendingTextures();
  EXPECT_EQ(mutexFree, std::vector<bool>{true});
}

TEST_F(PendingUploadTest, ATextureDestroyedWhileQueuedIsSkipped)
{
  std::vector<Texture2D*> textures = MakeTextures(2);
  QueueFromLoadingThread(textures);
  const TextureID kept = textures[1]->GetTextureID();
  Destroy(*textures[0]);
  Texture2D::UploadPendingTextures();
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].id, kept);
}

// The loading thread keeps queueing while the main thread uploads; run under
// ThreadSanitizer by scripts/ci/textures.sh.
TEST_F(PendingUploadTest, QueueingAndUploadingRunConcurrently)
{
  std::vector<Texture2D*> textures = MakeTextures(12);
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (Texture2D* texture : textures)
      texture->AwakeAfterLoadThreaded();
    done = true;
  });
  while (!done)
    Texture2D::UploadPendingTextures();
  loader.join();
  // The loader can queue its last textures after the loop's final drain and before done is seen,
  // so one more call collects them.
  Texture2D::UploadPendingTextures();
  EXPECT_EQ(device.uploads.size(), textures.size());
}
} // namespace
