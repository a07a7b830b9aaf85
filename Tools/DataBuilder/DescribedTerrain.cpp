/*
 * Parses terrain lines into DescribedTerrain values and hands them to the context's terrain
 * writer. ParseTerrainStatement reads the fixed tokens first, then walks through the options,
 * where each branch sets whether its values are good and how many tokens it took.
 * TerrainOptionForm supplies the wording when a value is bad, and BrokenTerrainKinds the values
 * that `broken` accepts. The terrain joins the file only after the whole line has been read and
 * its local ID claimed; WriteDescribedTerrains later works from that list.
 */
#include "Tools/DataBuilder/DescribedTerrain.h"

#include "Tools/DataBuilder/DescribedValues.h"

#include <algorithm>

namespace
{
// What an option takes, for the error of a bad value.
const char* TerrainOptionForm(const std::string& option)
{
    if (option == "height")
        return "a fraction of the height scale, 0..1";
    if (option == "scale")
        return "<x> <y> <z>: a sample step along x and z and the height scale";
    if (option == "bump")
        return "the plateau's width in samples, above 0";
    if (option == "seed")
        return "an integer";
    if (option == "layer")
        return "<texture> <tile x> <tile z>, the tile sizes above 0";
    if (option == "alphamap")
        return "<texture>, or 0 for one the terrain makes";
    if (option == "grass")
        return "<texture> <render mode 0..2> <patches 1..256> <samples 1..64> <objects 0..255>, every grass of a "
               "terrain on the same patches and samples";
    if (option == "trees")
        return "<prefab> <n>, n 0..256";
    if (option == "tree")
        return "<prototype> <x> <z> <width scale> [<height scale> [<r> <g> <b> <a>]], scales 0 or more, tint 0..255";
    if (option == "alphamap-resolution" || option == "basemap-resolution")
        return "texels a side, 1..4096";
    // Reached for `broken`, since the parser refuses unknown options before asking for a form. The
    // words repeat BrokenTerrainKinds, so a new kind must be added in both places.
    return "short, narrow, errors, details or alphamaps";
}
} // namespace

// terrain <local ID> <name> flat|ramp|bump|fractal <size> [height <h>] [scale <x> <y> <z>] [bump <samples>]
//         [seed <n>] [layer <texture> <tile x> <tile z>]... [alphamap <texture>]... [alphamap-resolution <n>]
//         [basemap-resolution <n>] [grass ...]... [trees <prefab> <n>]... [tree ...]... [broken <kind>]
// where tree is: tree <prototype> <x> <z> <width scale> [<height scale> [<r> <g> <b> <a>]]
bool ParseTerrainStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedTerrain terrain;
    static const std::vector<std::string> shapes = {"flat", "ramp", "bump", "fractal"};
    // The token count is tested first, so the indexes after it stay within the line.
    if (tokens.size() < 5 || !ParseValue(tokens[1], terrain.localIdentifier) ||
        std::find(shapes.begin(), shapes.end(), tokens[3]) == shapes.end() || !ParseValue(tokens[4], terrain.size))
    {
        // By the formula in the message, L = 1 gives 16 x 2 + 1 = 33 and L = 6 gives 16 x 64 + 1 =
        // 1025.
        error = "terrain needs: local ID, name, a shape (flat, ramp, bump, fractal) and a size (16 x 2^L + 1, 33..1025), "
                "then optionally height <0..1>, scale <x y z>, bump <samples>, seed <n>, broken <kind>, "
                "layer <texture> <tile x> <tile z>, alphamap <texture>, alphamap-resolution <n>, "
                "basemap-resolution <n>, grass <texture> <render mode> <patches> <samples> <objects> and "
                "trees <prefab> <n> and tree <prototype> <x> <z> <width scale> [<height scale> [<r g b a>]]";
        return false;
    }
    terrain.name = tokens[2];
    terrain.shape = tokens[3];
    // Flat ground lies at the terrain's own height unless told otherwise; the
    // other shapes rise to the full height scale, so that they show a rise.
    terrain.height = terrain.shape == "flat" ? 0.0f : 1.0f;
    // The loop has no step of its own: the end of the body advances by the tokens the option took.
    // Given `height 0.5 seed 3`, i goes from 5 to 7 to 9. Options may come in any order; layer,
    // alphamap, grass, trees and tree add up when repeated, while for the others the last one
    // wins.
    for (size_t i = 5; i < tokens.size();)
    {
        const std::string& option = tokens[i];
        // An option at the very end of the line gets an empty value, so nothing is read past the
        // tokens.
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        bool ok = true;
        // The option's name and one value; branches that take more values raise it.
        size_t used = 2;
        if (option == "height")
            ok = ParseValue(value, terrain.height) && terrain.height >= 0.0f && terrain.height <= 1.0f;
        else if (option == "scale")
        {
            // The bound is tested before each read, and the first missing or bad number ends the
            // loop, so `scale 2 2` at the end of a line is refused.
            for (size_t c = 0; c < 3 && ok; ++c)
                ok = i + 1 + c < tokens.size() && ParseValue(tokens[i + 1 + c], terrain.scale[c]);
            used = 4;
        }
        else if (option == "bump")
            ok = ParseValue(value, terrain.bumpSize) && terrain.bumpSize > 0;
        else if (option == "seed")
            ok = ParseValue(value, terrain.seed);
        else if (option == "layer")
        {
            DescribedSplatLayer layer;
            ok = i + 3 < tokens.size() && ParseValue(value, layer.texture) &&
                 ParseValue(tokens[i + 2], layer.tileSize[0]) && ParseValue(tokens[i + 3], layer.tileSize[1]) &&
                 layer.tileSize[0] > 0.0f && layer.tileSize[1] > 0.0f;
            // Added even when its values are bad. That does no harm, because the check after the
            // branches then returns before this local terrain reaches the file; the other lists
            // rely on the same.
            terrain.layers.push_back(layer);
            used = 4;
        }
        else if (option == "alphamap")
        {
            // Unlike a layer's tile sizes, the value has no range check: 0 is accepted and stands
            // for an alphamap the terrain makes itself.
            SInt64 texture = 0;
            ok = ParseValue(value, texture);
            terrain.alphamaps.push_back(texture);
        }
        else if (option == "grass")
        {
            DescribedGrassLayer grass;
            // The last condition compares with the first grass alone, which is enough to keep them
            // all alike. After a grass with 16 patches of 8 samples, one with 32 patches of 8 is
            // refused.
            ok = i + 5 < tokens.size() && ParseValue(value, grass.texture) &&
                 ParseValue(tokens[i + 2], grass.renderMode) && ParseValue(tokens[i + 3], grass.patchCount) &&
                 ParseValue(tokens[i + 4], grass.patchSamples) && ParseValue(tokens[i + 5], grass.objects) &&
                 grass.renderMode >= 0 && grass.renderMode <= 2 && grass.patchCount > 0 && grass.patchCount <= 256 &&
                 grass.patchSamples > 0 && grass.patchSamples <= 64 && grass.objects >= 0 && grass.objects <= 255 &&
                 (terrain.grass.empty() || (terrain.grass[0].patchCount == grass.patchCount &&
                                            terrain.grass[0].patchSamples == grass.patchSamples));
            terrain.grass.push_back(grass);
            used = 6;
        }
        else if (option == "trees")
        {
            DescribedTreeGrid trees;
            // A count of 0 is accepted.
            ok = i + 2 < tokens.size() && ParseValue(value, trees.prefab) && ParseValue(tokens[i + 2], trees.count) &&
                 trees.count >= 0 && trees.count <= 256;
            terrain.trees.push_back(trees);
            used = 3;
        }
        else if (option == "tree")
        {
            DescribedTree tree;
            ok = i + 4 < tokens.size() && ParseValue(value, tree.prototype) && ParseValue(tokens[i + 2], tree.x) &&
                 ParseValue(tokens[i + 3], tree.z) && ParseValue(tokens[i + 4], tree.widthScale) &&
                 tree.widthScale >= 0.0f;
            // The option's name and its four required values; the optional parts below raise it to
            // 6 or 10.
            used = 5;
            // Optionally its height scale, then its tint: numbers where an option's name would be.
            float number = 0.0f;
            // A token that reads as a number continues the tree, and anything else is left for the
            // next round as an option's name. This works because no option's name is a number, so
            // a new one must not be either.
            if (ok && i + 5 < tokens.size() && ParseValue(tokens[i + 5], number))
            {
                tree.heightScale = number;
                ok = number >= 0.0f;
                used = 6;
                // This read only probes for a tint. Once its first number is there all four are
                // required, and the loop reads them again from that token into the colour.
                if (ok && i + 6 < tokens.size() && ParseValue(tokens[i + 6], number))
                {
                    for (size_t c = 0; c < 4 && ok; ++c)
                        ok = i + 6 + c < tokens.size() && ParseValue(tokens[i + 6 + c], tree.colour[c]);
                    // In `tree 0 0.5 0.5 1 1.2 255 0 0 255` the height scale is at offset 5 and
                    // the tint at 6 to 9, which makes ten tokens with the name.
                    used = 10;
                }
            }
            terrain.singleTrees.push_back(tree);
        }
        else if (option == "alphamap-resolution")
            ok = ParseValue(value, terrain.alphamapResolution) && terrain.alphamapResolution > 0 &&
                 terrain.alphamapResolution <= 4096;
        else if (option == "basemap-resolution")
            ok = ParseValue(value, terrain.baseMapResolution) && terrain.baseMapResolution > 0 &&
                 terrain.baseMapResolution <= 4096;
        else if (option == "broken")
        {
            const std::vector<std::string>& kinds = BrokenTerrainKinds();
            // A missing kind arrives as an empty string, which is not in the list and so fails
            // too.
            ok = std::find(kinds.begin(), kinds.end(), value) != kinds.end();
            terrain.broken = value;
        }
        else
        {
            error = "terrain has no option '" + option + "'";
            return false;
        }
        // One check serves all the options, so a branch need only set ok. A height of 2 gives
        // "terrain option height has a bad value (a fraction of the height scale, 0..1)".
        if (!ok)
        {
            error = "terrain option " + option + " has a bad value (" + TerrainOptionForm(option) + ")";
            return false;
        }
        i += used;
    }
    terrain.line = line;
    // Claimed last, so a line refused for its options has not taken a local ID.
    if (!ClaimLocalID(terrain.localIdentifier, file, error))
        return false;
    file.terrains.push_back(terrain);
    return true;
}

bool WriteDescribedTerrains(FileBuild& build, std::string& error)
{
    // The lambda adapts the context's writer to the form WriteAssets calls, adding the build's
    // writer as the target; the flag before it tells whether the context has a terrain writer at
    // all.
    return WriteAssets(build.file.terrains, "terrain", build.context.writeTerrain != nullptr, "writes terrains",
                       [&](const DescribedTerrain& terrain, std::string& problem) {
                           return build.context.writeTerrain(terrain, build.writer, problem);
                       },
                       error);
}

const std::vector<std::string>& BrokenTerrainKinds()
{
    // Built once and returned by reference, so callers may keep the reference, as the parser does.
    static const std::vector<std::string> kinds = {"short", "narrow", "errors", "details", "alphamaps"};
    return kinds;
}
