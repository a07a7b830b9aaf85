// A bundle of 50 MB (four files: a serialized file, two resource files and a
// small one) compressed as one LZMA payload. The engine road feeds the
// archive in 16 KiB batches, as a download would, and waits for its files
// in memory; the limit decodes the same LZMA stream into one buffer with a
// single liblzma call. Peak resident memory of each run (the fixture's
// compressed archive, whose size is reported too, included) is reported
// beside it.
#include <benchmark/benchmark.h>

#include <lzma.h>
#include <cstdio>

#include "Runtime/Archives/ArchiveHeader.h"
#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"

namespace
{
// Builds one compressed archive on first use and shares it between two benchmarks, so both decode
// the same bytes. One feeds it batch by batch to a streamed archive and waits for completion; the
// other finds the payload through the parsed header and hands it whole to liblzma. Each resets the
// process's peak memory before its loop and reads it afterwards, so the archive must already exist
// by then, which main ensures by building it before any benchmark runs.
constexpr size_t kBatch = 16384;
constexpr size_t kBundleSize = 50u << 20;

// Text-like bytes: compressible about 3:1 like typical bundle data.
std::vector<uint8_t> BundleBytes(size_t length, uint32_t seed)
{
    // One noise byte serves eight output bytes, so length must be a multiple of 8: a length of 12
    // would give one noise byte, yet i = 8 reads noise[1].
    const std::vector<uint8_t> noise = TestBytes(length / 8, seed);
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = (i % 8 == 0) ? noise[i / 8] : uint8_t("kyvexbundle"[i % 11]);
    return bytes;
}

const std::vector<uint8_t>& Archive()
{
    static const std::vector<uint8_t> archive = [] {
        ArchiveBuilder builder;
        builder.lzmaDictionarySize = 8u << 20;
        // The sizes add up to exactly kBundleSize (25 MiB + 12.5 MiB + 12.5 MiB - 4096 + 4096),
        // the figure both benchmarks report as bytes processed.
        const std::pair<const char*, size_t> files[] = {{"CAB-5e1f", kBundleSize / 2},
                                                        {"CAB-5e1f.resS", kBundleSize / 4},
                                                        {"CAB-5e1f.resource", kBundleSize / 4 - 4096},
                                                        {"CAB-5e1f.info", 4096}};
        uint32_t seed = 1;
        for (const auto& [name, size] : files)
        {
            ArchiveBuilderFile file;
            file.name = name;
            file.bytes = BundleBytes(size, seed++);
            builder.files.push_back(std::move(file));
        }
        return builder.Build();
    }();
    return archive;
}

// Linux resets the peak resident size when "5" is written to clear_refs.
void ResetPeakResident()
{
    if (FILE* file = std::fopen("/proc/self/clear_refs", "w"))
    {
        std::fputs("5", file);
        // The write is buffered, so the "5" reaches the kernel no later than this close.
        std::fclose(file);
    }
}

double PeakResidentMegabytes()
{
    // Stays 0 when the status file can't be opened or has no VmHWM line; a line with 204800 kB
    // gives 200.
    double kilobytes = 0;
    if (FILE* file = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            if (std::sscanf(line, "VmHWM: %lf kB", &kilobytes) == 1)
                break;
        std::fclose(file);
    }
    return kilobytes / 1024.0;
}

void BM_StreamArchiveIntoMemoryFiles(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Archive();
    ResetPeakResident();
    for (auto _ : state)
    {
        StreamedArchive* archive = new StreamedArchive(nullptr, CacheVersion{}, 0);
        archive->Retain();
        for (size_t offset = 0; offset < bytes.size(); offset += kBatch)
        {
            const size_t length = std::min(kBatch, bytes.size() - offset);
            // The last argument is true only for the batch that reaches the end: 40000 bytes would
            // go as 16384, 16384 and 7232, the third flagged.
            archive->Feed(bytes.data() + offset, length, offset + length == bytes.size());
        }
        archive->WaitForCompletion();
        // SkipWithError doesn't leave the loop body, so the Release below still runs after a
        // failure.
        if (!archive->IsDone() || archive->HasError())
            state.SkipWithError(archive->GetErrorText().c_str());
        archive->Release();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBundleSize));
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
    state.counters["archive_mb"] = bytes.size() / 1048576.0;
}
BENCHMARK(BM_StreamArchiveIntoMemoryFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneShotLzmaDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Archive();
    ArchiveHeader header;
    ParseArchiveHeader(header, bytes.data(), bytes.data() + bytes.size());
    const uint8_t* lzma = bytes.data() + header.headerSize;
    uint32_t size = 0;
    // The payload starts with five property bytes, then the unpacked size in little-endian order;
    // bytes 00 00 20 03 give 0x03200000, or 52428800.
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(lzma[5 + i]) << (8 * i);
    std::vector<uint8_t> out(size);
    // The output buffer is already allocated and zero-filled here, so it counts towards the peak.
    ResetPeakResident();
    for (auto _ : state)
    {
        // A raw decoder doesn't parse the 13-byte header, so the properties and size are passed as
        // options, and input starts after it. The flag permits an end marker even though the size
        // is known.
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_properties_decode(&filters[0], nullptr, lzma, 5);
        auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        options->ext_size_low = size;
        options->ext_size_high = 0;
        lzma_stream stream = LZMA_STREAM_INIT;
        const lzma_ret ready = lzma_raw_decoder(&stream, filters);
        // liblzma allocated the options with malloc, as no allocator was given; freeing them
        // before the check covers both outcomes.
        free(options);
        if (ready != LZMA_OK)
            state.SkipWithError("decoder set-up failed");
        stream.next_in = lzma + 13;
        stream.avail_in = bytes.size() - header.headerSize - 13;
        stream.next_out = out.data();
        stream.avail_out = out.size();
        const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
        lzma_end(&stream);
        if (result != LZMA_STREAM_END && result != LZMA_OK)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBundleSize));
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_OneShotLzmaDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    StartTestRuntime();
    CreateFileSystem();
    Archive();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyFileSystem();
    StopTestRuntime();
    return 0;
}
