// kyvex-video-fixture OUT.mkv [--frames N] [--fps F] [--size WxH] [--sound] [--no-pictures] [--directional]
//                    [--bt709] [--rotation DEGREES]
// Writes a test movie: frame i a flat grey of luma 16 + 12 * i, with a
// 1000 Hz sound track when asked; a directional one also shows its top (a
// blue band with the text "KYVEX" from the left) and a red bar moving left
// to right (Kits/Media/Tests/Support/VideoFixture.h). --bt709 codes and tags
// its colours BT.709, as HD movies are; --rotation 90, 180 or 270 gives it a
// display matrix turning it that far clockwise, as a phone's portrait movie
// has, and writes it as QuickTime (name it .mov).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Kits/Media/Tests/Support/VideoFixture.h"

namespace
{
void PrintUsage(std::FILE* to, const char* program)
{
    std::fprintf(to, "usage: %s OUT.mkv [--frames N] [--fps F] [--size WxH] [--sound] [--no-pictures]"
                 " [--directional] [--bt709] [--rotation DEGREES]\n",
                 program);
}
}  // namespace

// Every argument that begins with "-" is an option, wherever it stands; the
// one other argument is the movie's path. Nothing is written unless all of
// them parse.
int main(int argc, char** argv)
{
    media::TestMovie movie;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--help" || option == "-h")
        {
            PrintUsage(stdout, argv[0]);
            return 0;
        }
        if (option.empty() || option[0] != '-')
        {
            if (output)
            {
                std::fprintf(stderr, "%s: more than one output path: %s\n", argv[0], option.c_str());
                PrintUsage(stderr, argv[0]);
                return 2;
            }
            output = argv[i];
        }
        else if (option == "--frames" && value)
            movie.frames = std::atoi(argv[++i]);
        else if (option == "--fps" && value)
            movie.fps = std::atoi(argv[++i]);
        else if (option == "--size" && value && std::sscanf(argv[++i], "%dx%d", &movie.width, &movie.height) == 2)
            continue;
        else if (option == "--sound")
            movie.audio = true;
        else if (option == "--no-pictures")
            movie.video = false;
        else if (option == "--directional")
            movie.directional = true;
        else if (option == "--bt709")
            movie.bt709 = true;
        else if (option == "--rotation" && value)
            movie.rotation = std::atoi(argv[++i]);
        else
        {
            std::fprintf(stderr, "%s: unknown option or missing value: %s\n", argv[0], option.c_str());
            PrintUsage(stderr, argv[0]);
            return 2;
        }
    }
    if (!output)
    {
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    if (movie.frames < 1 || movie.fps < 1 || movie.width < 2 || movie.height < 2 || movie.width % 2 ||
        movie.height % 2)
    {
        std::fprintf(stderr, "%s: frames and fps must be at least 1, sizes even and at least 2\n", argv[0]);
        return 2;
    }
    if (movie.rotation % 90 != 0 || movie.rotation < 0 || movie.rotation > 270)
    {
        std::fprintf(stderr, "%s: the rotation is 0, 90, 180 or 270 degrees\n", argv[0]);
        return 2;
    }
    if (!media::EncodeTestMovie(output, movie))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output);
        return 1;
    }
    return 0;
}
