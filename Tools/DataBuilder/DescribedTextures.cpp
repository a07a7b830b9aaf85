/*
 * Turns the words of `texture`, `pixels` and `sprite` lines into records on the described file,
 * and later hands those records to the context's writers. A parser fills a local record, checks
 * the entire line, claims the local ID and only then appends, so a refused line adds no record.
 * The writers share the build's table of texture sizes: writing a texture or a pixels picture
 * enters a size under its local ID, and writing a sprite reads it to check the sprite's rectangle.
 * Sprites therefore have to be written after both other kinds.
 */
#include "Tools/DataBuilder/DescribedTextures.h"

#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/Pixels/PixelPatterns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace
{
// One option of a texture-making line whose value is one of `words`: its
// index, or -1 with error "<line> option <option> takes a|b[, not '<value>']".
int ChoiceIndex(const std::string& line, const std::string& option, const std::string& value,
                const std::vector<std::string>& words, std::string& error)
{
    // The position in `words` is the result and callers store it as it is, so the order of a word
    // list is part of its meaning: trilinear as a filter gives 2.
    const auto found = std::find(words.begin(), words.end(), value);
    if (found != words.end())
        return int(found - words.begin());
    std::string choices;
    for (const std::string& word : words)
        choices += (choices.empty() ? "" : "|") + word;
    // An empty value stands for an option at the end of the line with nothing after it, so the
    // message then leaves out the "not" part. A wrap of mirror gives "texture option wrap takes
    // repeat|clamp, not 'mirror'".
    error = line + " option " + option + " takes " + choices + (value.empty() ? "" : ", not '" + value + "'");
    return -1;
}

bool IsSamplingOption(const std::string& option)
{
    return option == "filter" || option == "wrap" || option == "mipmaps";
}

// "off" comes first so that index 1 means on; the callers compare with 1.
const std::vector<std::string> kSwitches = {"off", "on"};

// filter point|bilinear|trilinear, wrap repeat|clamp or mipmaps off|on, into texture.
bool ParseSamplingOption(const std::string& line, const std::string& option, const std::string& value,
                         DescribedTexture& texture, std::string& error)
{
    static const std::vector<std::string> kFilters = {"point", "bilinear", "trilinear"};
    static const std::vector<std::string> kWraps = {"repeat", "clamp"};
    // Anything that is neither filter nor wrap is read as mipmaps, so callers must ask
    // IsSamplingOption first.
    const std::vector<std::string>& words = option == "filter" ? kFilters : option == "wrap" ? kWraps : kSwitches;
    const int index = ChoiceIndex(line, option, value, words, error);
    if (index < 0)
        return false;
    if (option == "filter")
        texture.filterMode = index;
    else if (option == "wrap")
    {
        texture.wrapMode = index;
        // Remembers that the line chose a wrap itself. AsWritten needs this to tell a written
        // `wrap repeat`, which it keeps, from a line that says nothing about wrap.
        texture.wrapGiven = true;
    }
    else
        texture.mipmaps = index == 1;
    return true;
}

// The texture as written: one a sprite of the file is cut from and whose line
// gives no wrap clamps, as a sprite texture does in a serious engine, so a
// bilinear UI image or sprite does not blend its edges with the opposite ones.
// Its invisible texels take their visible neighbours' colour too, so that the
// filtered edge of a sprite fades out in its own colour, not through black.
DescribedTexture AsWritten(DescribedTexture texture, const DescribedFile& file)
{
    const auto cutFrom = [&](const DescribedSprite& sprite) {
        return sprite.textureIdentifier == texture.localIdentifier;
    };
    // Looks through the file's sprite list when the texture is written, not when its line is
    // parsed, as a parser sees only what has been read so far. The texture is a copy, so the
    // file's record keeps the values of its line.
    if (!std::any_of(file.sprites.begin(), file.sprites.end(), cutFrom))
        return texture;
    // 1 is the index of "clamp" in kWraps.
    if (!texture.wrapGiven)
        texture.wrapMode = 1;
    // Applies to a texture with a wrap of its own as well; only the clamping depends on wrapGiven.
    texture.bleedTransparent = true;
    return texture;
}
} // namespace

// texture <local ID> <name> <file> [filter point|bilinear|trilinear] [wrap repeat|clamp] [mipmaps on|off]
bool ParseTextureStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedTexture texture;
    // The count is tested first, since the later tests index up to tokens[3]; tokens[0] is the
    // statement's keyword.
    if (tokens.size() < 4 || !ParseValue(tokens[1], texture.localIdentifier) || tokens[3].empty())
    {
        error = "texture needs: local ID, name, image file, then optionally filter <point|bilinear|trilinear>, "
                "wrap <repeat|clamp> and mipmaps <on|off>";
        return false;
    }
    texture.name = tokens[2];
    texture.path = tokens[3];
    // Options come in pairs of name and value. A repeated option is accepted here and the last one
    // wins.
    for (size_t i = 4; i < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        if (!IsSamplingOption(option))
        {
            error = "unknown texture option '" + option + "' (filter, wrap, mipmaps)";
            return false;
        }
        // An option without a value passes an empty text, which matches no word and so fails with
        // the list of choices.
        if (!ParseSamplingOption("texture", option, i + 1 < tokens.size() ? tokens[i + 1] : std::string(), texture,
                                 error))
            return false;
    }
    texture.line = line;
    // Claimed after every other check, so a line refused for its options has not used up its ID.
    if (!ClaimLocalID(texture.localIdentifier, file, error))
        return false;
    file.textures.push_back(texture);
    return true;
}

// pixels <local ID> <name> <pattern> <width> <height> [filter ...] [wrap ...] [mipmaps ...]
//        [format rgba32|alpha8] [readable on|off] [colour <r> <g> <b> <a>]... [border <texels>]
bool ParsePixelsStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedPixels pixels;
    const std::vector<std::string>& patterns = PixelPatterns();
    // The tests run from left to right and stop at the first failure: the count guards the
    // indexing, and width and height are compared only once they have been read as numbers.
    if (tokens.size() < 6 || !ParseValue(tokens[1], pixels.texture.localIdentifier) ||
        std::find(patterns.begin(), patterns.end(), tokens[3]) == patterns.end() ||
        !ParseValue(tokens[4], pixels.width) || !ParseValue(tokens[5], pixels.height) || pixels.width < 1 ||
        pixels.height < 1 || pixels.width > kMaxPatternSize || pixels.height > kMaxPatternSize)
    {
        error = "pixels needs: local ID, name, a pattern (solid, frame, stripes, ramp, spot, faces), width and height "
                "(1..4096), "
                "then optionally filter, wrap, mipmaps, format <rgba32|alpha8>, readable <on|off>, "
                "colour <r g b a> (again for each further colour) and border <texels>";
        return false;
    }
    pixels.texture.name = tokens[2];
    pixels.pattern = tokens[3];
    // The loop header has no step because the options differ in length: colour takes five tokens,
    // the others two.
    for (size_t i = 6; i < tokens.size();)
    {
        const std::string& option = tokens[i];
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        if (option == "colour")
        {
            std::array<UInt8, 4> colour;
            // Each component is read as a UInt8, so ParseValue itself refuses 256 or -1. The
            // bounds test comes first, so a line ending after two components gives the error and
            // reads nothing past its end.
            for (size_t c = 0; c < 4; ++c)
                if (i + 1 + c >= tokens.size() || !ParseValue(tokens[i + 1 + c], colour[c]))
                {
                    error = "pixels option colour takes four numbers 0..255 (r g b a)";
                    return false;
                }
            // Colours add up in the order written, unlike the other options, where a later value
            // replaces an earlier one.
            pixels.colours.push_back(colour);
            i += 5;
            continue;
        }
        if (IsSamplingOption(option))
        {
            if (!ParseSamplingOption("pixels", option, value, pixels.texture, error))
                return false;
        }
        else if (option == "format" || option == "readable")
        {
            // Both lists put the word that sets the flag second, so one test for index 1 serves
            // alpha8 and readable alike.
            const int index = ChoiceIndex("pixels", option, value,
                                          option == "format" ? std::vector<std::string>{"rgba32", "alpha8"} : kSwitches,
                                          error);
            if (index < 0)
                return false;
            (option == "format" ? pixels.alpha8 : pixels.readable) = index == 1;
        }
        else if (option == "border")
        {
            // A missing value arrives as an empty text, which ParseValue refuses, so it ends in
            // the same error as a negative one.
            if (!ParseValue(value, pixels.border) || pixels.border < 0)
            {
                error = "pixels option border takes a number of texels >= 0";
                return false;
            }
        }
        else
        {
            error = "unknown pixels option '" + option + "' (filter, wrap, mipmaps, format, readable, colour, border)";
            return false;
        }
        i += 2;
    }
    const int side = pixels.width;
    // Checked after the loop, for this pattern only. side & (side - 1) clears the lowest set bit,
    // which leaves 0 just for a power of two: 64 & 63 is 0, while 96 & 95 is 64. Zero would pass
    // too, but sides below 1 were refused above.
    if (pixels.pattern == "faces" && (pixels.height != side || (side & (side - 1)) != 0))
    {
        error = "pixels faces makes a cube map: its faces square, a power of two a side";
        return false;
    }
    pixels.texture.line = line;
    if (!ClaimLocalID(pixels.texture.localIdentifier, file, error))
        return false;
    file.pixels.push_back(pixels);
    return true;
}

// sprite <local ID> <name> <texture local ID> <x> <y> <width> <height> [border <l b r t>]
//        [padding <l b r t>] [pixels-per-unit <n>] [packing tight|rectangle]
bool ParseSpriteStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedSprite sprite;
    // Any failure up to the end of the options only clears `ok`, so that one usage message serves
    // them. x and y may be negative at this point; whether the rectangle fits its texture is
    // checked on writing, when the size is known.
    bool ok = tokens.size() >= 8 && ParseValue(tokens[1], sprite.localIdentifier) &&
              ParseValue(tokens[3], sprite.textureIdentifier) && sprite.textureIdentifier >= 0 &&
              ParseNumbers(tokens, 4, 4, -std::numeric_limits<float>::max(), sprite.rect) && sprite.rect[2] > 0 &&
              sprite.rect[3] > 0;
    std::set<std::string> given;
    for (size_t i = 8; ok && i < tokens.size();)
    {
        const std::string& option = tokens[i];
        // insert reports false for an option already given, so a second `border` refuses the line
        // instead of replacing the first.
        ok = given.insert(option).second;
        if (option == "border" || option == "padding")
        {
            ok = ok && ParseNumbers(tokens, i + 1, 4, 0, option == "border" ? sprite.border : sprite.padding);
            // The option's name and its four numbers.
            i += 5;
            continue;
        }
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        if (option == "pixels-per-unit")
        {
            ok = ok && ParseValue(value, sprite.pixelsPerUnit);
            // ParseValue lets "nan" and "inf" through, so finiteness is tested here. "0" or "inf"
            // gets this message; "abc" is no number at all, clears `ok` and gets the usage
            // message.
            if (ok && !(std::isfinite(sprite.pixelsPerUnit) && sprite.pixelsPerUnit > 0))
            {
                // A number that is no scale: say which, rather than the line's whole usage.
                error = "sprite pixels-per-unit must be a number > 0, not " + value +
                        " (the texels that make one unit of the world)";
                return false;
            }
        }
        else if (option == "packing")
        {
            ok = ok && (value == "tight" || value == "rectangle");
            sprite.tightPacking = value == "tight";
        }
        else
            ok = false;
        i += 2;
    }
    if (!ok)
    {
        error = "sprite needs: local ID, name, texture local ID (0 for none), x, y, width and height (> 0), then "
                "optionally border <l b r t>, padding <l b r t>, pixels-per-unit <n> and packing <tight|rectangle>";
        return false;
    }
    // Padding is in the order left, bottom, right, top, so 0 and 2 go against the width, 1 and 3
    // against the height. On a width of 32, 16 and 16 leave nothing and are refused; 16 and 15
    // leave one texel.
    if (sprite.padding[0] + sprite.padding[2] >= sprite.rect[2] || sprite.padding[1] + sprite.padding[3] >= sprite.rect[3])
    {
        error = "sprite padding leaves no texture rectangle inside the sprite's rectangle";
        return false;
    }
    sprite.name = tokens[2];
    sprite.line = line;
    if (!ClaimLocalID(sprite.localIdentifier, file, error))
        return false;
    file.sprites.push_back(sprite);
    return true;
}

bool WriteDescribedTextures(FileBuild& build, std::string& error)
{
    return WriteAssets(build.file.textures, "texture", build.context.writeTexture != nullptr, "reads images",
                       [&](const DescribedTexture& texture, std::string& problem) {
                           // An image's size is not on its line, so the writer is given the entry
                           // for it in textureSizes. The indexing creates that entry if there is
                           // none yet.
                           return build.context.writeTexture(AsWritten(texture, build.file),
                                                             DescribedPath(build, texture.path), build.writer,
                                                             build.textureSizes[texture.localIdentifier], problem);
                       },
                       error);
}

bool WriteDescribedPixels(FileBuild& build, std::string& error)
{
    return WriteAssets(build.file.pixels, "pixels", build.context.writePixels != nullptr, "writes textures",
                       [&](const DescribedPixels& pixels, std::string& problem) {
                           // A copy, so that the sprite adjustments reach the writer without
                           // changing the file's record.
                           DescribedPixels written = pixels;
                           written.texture = AsWritten(pixels.texture, build.file);
                           // Here the size is known from the line itself and can be entered before
                           // writing.
                           build.textureSizes[pixels.texture.localIdentifier] = {pixels.width, pixels.height};
                           return build.context.writePixels(written, build.writer, problem);
                       },
                       error);
}

namespace
{
// False, with the problem, for a sprite whose rectangle reaches past the
// texture a texture or pixels line of the file wrote (the renderer would
// draw the texture's clamped edge there); a texture of any other kind, or
// none, is not checked.
bool LiesWithinItsTexture(const FileBuild& build, const DescribedSprite& sprite, std::string& problem)
{
    // Uses find because a missing entry has a meaning, that no size is known to check against;
    // indexing would create one.
    const auto written = build.textureSizes.find(sprite.textureIdentifier);
    if (written == build.textureSizes.end())
        return true;
    const float* r = sprite.rect;
    const WrittenTextureSize& size = written->second;
    // Touching the far edge is allowed: on a texture 64 wide, x 32 with width 32 ends at 64 and
    // passes, x 33 ends at 65 and does not.
    if (r[0] >= 0 && r[1] >= 0 && r[0] + r[2] <= float(size.width) && r[1] + r[3] <= float(size.height))
        return true;
    const auto number = [](float value) {
        char text[32];
        // %g keeps whole numbers short, 12 where std::to_string would give 12.000000 for a float.
        std::snprintf(text, sizeof text, "%g", double(value));
        return std::string(text);
    };
    problem = "its rectangle (x " + number(r[0]) + ", y " + number(r[1]) + ", " + number(r[2]) + " x " +
              number(r[3]) + ") reaches past its texture's " + std::to_string(size.width) + " x " +
              std::to_string(size.height) + " texels";
    return false;
}
} // namespace

// Needs the sizes entered by WriteDescribedTextures and WriteDescribedPixels: run before them, it
// would find no entry and let every rectangle through. A sprite that fails the check never reaches
// the context's writer.
bool WriteDescribedSprites(FileBuild& build, std::string& error)
{
    return WriteAssets(build.file.sprites, "sprite", build.context.writeSprite != nullptr, "writes sprites",
                       [&](const DescribedSprite& sprite, std::string& problem) {
                           return LiesWithinItsTexture(build, sprite, problem) &&
                                  build.context.writeSprite(sprite, build.writer, problem);
                       },
                       error);
}
