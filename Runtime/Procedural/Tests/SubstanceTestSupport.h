#pragma once
// Fixture of the procedural-texture system tests: a fresh system per test,
// sample materials built in code, and a pump that runs frames until the
// system is idle (bounded in time).
#include <chrono>
#include <vector>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"
#include "Runtime/Procedural/Tests/SubstanceSample.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

// Polls `condition` every millisecond until it holds; false after ten
// seconds (the worker runs at low priority and may wait on a loaded machine).
template<class Condition>
bool WaitUntil(Condition condition)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    Thread::Sleep(0.001);
  }
  return true;
}

class SubstanceTest : public ProceduralTest
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A material of the sample prototype with one texture per output UID,
  // awoken with the given loading behaviour and flags; `picture` feeds the
  // image input (null: none).
  ProceduralMaterial& MakeMaterial(int loadingBehavior, uint32_t flags = 0,
                                   std::vector<uint32_t> outputs = {kSampleChecker, kSampleImage},
                                   Texture2D* picture = nullptr);
  // A 2 x 2 RGBA32 texture, bottom row first.
  Texture2D& MakePicture(const std::vector<ColorRGBA32>& pixels);
  ProceduralTexture& TextureOf(ProceduralMaterial& material, size_t index);
  // Runs Update until nothing is processing; false after ten seconds.
  bool RunUntilIdle();
  // The device uploads of one texture, in order.
  std::vector<RecordedUpload> UploadsOf(const Texture& texture) const;

  SubstanceSystem* system = nullptr;
  SubstanceArchive* archive = nullptr;
};

int CountMessages(const LogCapture& log, const std::string& text);
