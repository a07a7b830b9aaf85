// A 4 MiB file in the temporary folder (in the page cache after the first
// pass) read from start to end in elements of 4 bytes and of 64 KiB, two
// ways in the same run: through KyvexGeoStream over an open FileAccessor of
// the local file system, as the GI data readers read, and with plain fread
// on a FILE* of the same file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/Lighting/GI/KyvexGeoStream.h"

namespace
{
constexpr size_t kFileSize = 4u << 20;

const std::string& FilePath()
{
  static const std::string path = [] {
    std::string name = "/tmp/kyvex-bench-gi-" + std::to_string(getpid());
    std::vector<uint8_t> bytes(kFileSize);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = uint8_t(i * 7);
    FILE* file = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return name;
  }();
  return path;
}

void SetRate(benchmark::State& state)
{
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_GeoStreamRead(benchmark::State& state)
{
  const size_t element = size_t(state.range(0));
  std::vector<uint8_t> destination(element);
  FileAccessor accessor;
  if (!accessor.Open(FilePath().c_str(), kFileModeRead, 3))
  {
    state.SkipWithError("cannot open the file");
    return;
  }
  for (auto _ : state)
  {
    KyvexGeoStream stream(accessor);
    for (size_t read = 0; read < kFileSize; read += element)
      stream.Read(destination.data(), element, 1);
    benchmark::DoNotOptimize(destination.data());
    if (!stream.IsOk())
      state.SkipWithError("read failed");
  }
  SetRate(state);
}
BENCHMARK(BM_GeoStreamRead)->Arg(4)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_Fread(benchmark::State& state)
{
  const size_t element = size_t(state.range(0));
  std::vector<uint8_t> destination(element);
  FILE* file = std::fopen(FilePath().c_str(), "rb");
  for (auto _ : state)
  {
    std::rewind(file);
    for (size_t read = 0; read < kFileSize; read += element)
      if (std::fread(destination.data(), element, 1, file) != 1)
        state.SkipWithError("read failed");
    benchmark::DoNotOptimize(destination.data());
  }
  std::fclose(file);
  SetRate(state);
}
BENCHMARK(BM_Fread)->Arg(4)->Arg(65536)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  StartTestRuntime();
  CreateFileSystem();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(FilePath().c_str());
  DestroyFileSystem();
  StopTestRuntime();
  return 0;
}
