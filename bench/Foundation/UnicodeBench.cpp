// UTF-8 to UTF-16 and back on mixed text (1- to 4-byte sequences): the
// engine's converters against glibc's iconv in the same run. Bytes
// processed count the UTF-8 side both ways.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Types/UnicodeConversion.h"

namespace
{
// Builds one mixed text on first use and times its conversion in each direction, with the engine's
// functions and with iconv. The benchmarks that start from UTF-16 first get their input by running
// the engine's own UTF-8 converter over that text. Inputs, output buffers and iconv handles are
// made before the timed loop, so a pass costs the conversion alone.
const std::string& MixedText()
{
  static const std::string text = [] {
    std::string sample;
    // Whole 40-byte copies are appended, so no sequence is cut: 410 copies give 16,400 bytes. The
    // literal is split before 42 because the hex escape would otherwise swallow those digits.
    while (sample.size() < 16 * 1024)
      sample += "Kyvex r\xC3\xA9gion \xE2\x82\xAC" "42 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xCE\xA9mega. ";
    return sample;
  }();
  return text;
}

std::vector<uint16_t> MixedUnits()
{
  // One unit per UTF-8 byte is enough, as even a 4-byte sequence becomes two units; count then
  // trims 16,400 slots to 12,300.
  std::vector<uint16_t> units(MixedText().size());
  size_t count = 0;
  UTF8ToUTF16Text(MixedText().data(), MixedText().size(), units.data(), count);
  units.resize(count);
  return units;
}

// The sizes and pointers that iconv moves along are local copies, so the next pass starts from the
// beginning again.
void ConvertWithIconv(iconv_t converter, const void* input, size_t inputBytes, void* output, size_t outputBytes)
{
  char* in = const_cast<char*>(static_cast<const char*>(input));
  char* out = static_cast<char*>(output);
  iconv(converter, &in, &inputBytes, &out, &outputBytes);
  benchmark::DoNotOptimize(out);
}

void UTF8ToUTF16Engine(benchmark::State& state)
{
  const std::string& text = MixedText();
  std::vector<uint16_t> units(text.size());
  for (auto _ : state)
  {
    size_t count = 0;
    UTF8ToUTF16Text(text.data(), text.size(), units.data(), count);
    benchmark::DoNotOptimize(units.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void UTF8ToUTF16Iconv(benchmark::State& state)
{
  const std::string& text = MixedText();
  std::vector<uint16_t> units(text.size());
  // Naming the byte order keeps iconv from putting a byte order mark before the text.
  iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state)
    ConvertWithIconv(converter, text.data(), text.size(), units.data(), units.size() * 2);
  iconv_close(converter);
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void UTF16ToUTF8Engine(benchmark::State& state)
{
  const std::vector<uint16_t> units = MixedUnits();
  // A single unit needs at most 3 bytes and a surrogate pair 4, so 4 per unit leaves room.
  std::vector<char> bytes(units.size() * 4);
  for (auto _ : state)
  {
    size_t count = 0;
    UTF16ToUTF8Text(units.data(), units.size(), bytes.data(), count);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(MixedText().size()));
}

void UTF16ToUTF8Iconv(benchmark::State& state)
{
  const std::vector<uint16_t> units = MixedUnits();
  std::vector<char> bytes(units.size() * 4);
  iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
  for (auto _ : state)
    ConvertWithIconv(converter, units.data(), units.size() * 2, bytes.data(), bytes.size());
  iconv_close(converter);
  state.SetBytesProcessed(state.iterations() * int64_t(MixedText().size()));
}
}

BENCHMARK(UTF8ToUTF16Engine);
BENCHMARK(UTF8ToUTF16Iconv);
BENCHMARK(UTF16ToUTF8Engine);
BENCHMARK(UTF16ToUTF8Iconv);
