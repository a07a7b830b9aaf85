// kyvex-tone-file FILE HERTZ SECONDS: a test tone for the player's checks,
// a sine of amplitude 0.5, mono at 48000 Hz, written as an MP3 when FILE
// ends in ".mp3", as Ogg Vorbis when it ends in ".ogg", else as a 16-bit WAV. Exits 1 with a message when the
// file cannot be written.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s FILE HERTZ SECONDS\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const double hertz = std::atof(argv[2]), seconds = std::atof(argv[3]);
    constexpr int kRate = 48000;
    const auto endsWith = [&](const char* extension) {
        return path.size() > 4 && path.compare(path.size() - 4, 4, extension) == 0;
    };
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = endsWith(".mp3")   ? SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III
                  : endsWith(".ogg") ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                                     : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::vector<float> samples(size_t(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * hertz * double(i) / kRate));
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file || sf_writef_float(file, samples.data(), sf_count_t(samples.size())) != sf_count_t(samples.size()))
    {
        std::fprintf(stderr, "%s: cannot write %s (%s)\n", argv[0], path.c_str(), sf_strerror(file));
        if (file)
            sf_close(file);
        return 1;
    }
    sf_close(file);
    return 0;
}
