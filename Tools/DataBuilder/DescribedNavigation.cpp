/*
 * Parses navmesh lines into DescribedNavMesh entries of the file and later hands them to the
 * context's writeNavMesh. Options are read as pairs in any order, so a check that needs two of
 * them, such as a hole against the tile counts, waits until the whole line is read. A mesh joins
 * the file only when all its checks pass.
 */
#include "Tools/DataBuilder/DescribedNavigation.h"

#include "Tools/DataBuilder/DescribedValues.h"

#include <cmath>
#include <string>

namespace
{
// What a value of a navmesh option must look like, for the message that
// refuses a wrong one.
const char* NavMeshOptionForm(const std::string& option)
{
    if (option == "tiles")
        return "<W>x<H>, each 1..64";
    if (option == "tileSize" || option == "cell")
        return "metres above 0";
    if (option == "grid")
        return "1..16 squares a side";
    if (option == "hole")
        return "a tile cell <x>,<z>";
    // Reached for `broken`, which takes no other word; an unknown option is refused before this
    // text is asked for.
    return "magic";
}
} // namespace

// navmesh <local ID> <name> tiles <W>x<H> tileSize <S> [cell <C>] [grid <n>] [hole <x>,<z>]... [broken magic]
bool ParseNavMeshStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedNavMesh navMesh;
    if (tokens.size() < 3 || !ParseValue(tokens[1], navMesh.localIdentifier))
    {
        error = "navmesh needs: local ID, name, then tiles <W>x<H>, tileSize <S>, cell <C>, grid <n>, "
                "hole <x>,<z> and broken magic";
        return false;
    }
    navMesh.name = tokens[2];
    // "<a><separator><b>" as two integers.
    auto parsePair = [](const std::string& text, char separator, int& a, int& b) {
        // Splits at the first separator: "8x4" with 'x' gives 8 and 4. The numbers may still be
        // negative or zero, so ranges are up to the caller.
        const size_t at = text.find(separator);
        return at != std::string::npos && ParseValue(text.substr(0, at), a) && ParseValue(text.substr(at + 1), b);
    };
    // Each option takes exactly one value, hence the step of 2. A repeated option replaces the
    // earlier value, except `hole`, which adds one more.
    for (size_t i = 3; i < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        bool ok = true;
        if (option == "tiles")
            ok = parsePair(value, 'x', navMesh.tilesX, navMesh.tilesZ) && navMesh.tilesX > 0 &&
                 navMesh.tilesZ > 0 && navMesh.tilesX <= 64 && navMesh.tilesZ <= 64;
        else if (option == "tileSize")
            ok = ParseValue(value, navMesh.tileSize) && std::isfinite(navMesh.tileSize) && navMesh.tileSize > 0;
        else if (option == "cell")
            ok = ParseValue(value, navMesh.cellSize) && std::isfinite(navMesh.cellSize) && navMesh.cellSize > 0;
        else if (option == "grid")
            ok = ParseValue(value, navMesh.grid) && navMesh.grid > 0 && navMesh.grid <= 16;
        else if (option == "hole")
        {
            std::pair<int, int> cell;
            // Only the form is checked here, because `tiles` may follow later on the line.
            ok = parsePair(value, ',', cell.first, cell.second);
            navMesh.holes.push_back(cell);
        }
        else if (option == "broken")
            ok = value == "magic" && (navMesh.brokenMagic = true);
        else
        {
            error = "navmesh has no option '" + option + "'";
            return false;
        }
        if (!ok)
        {
            error = "navmesh option " + option + " has a bad value (" + NavMeshOptionForm(option) + ")";
            return false;
        }
    }
    // A hole names a tile of the grid; one outside it would leave nothing out
    // and hide the mistake.
    for (const std::pair<int, int>& hole : navMesh.holes)
    {
        // Cells count from 0: with tiles 4x2 the last one is 3,1, and 4,0 is refused.
        if (hole.first < 0 || hole.second < 0 || hole.first >= navMesh.tilesX || hole.second >= navMesh.tilesZ)
        {
            error = "navmesh option hole has a bad value (cell " + std::to_string(hole.first) + "," +
                    std::to_string(hole.second) + " is not one of the tiles)";
            return false;
        }
    }
    navMesh.line = line;
    // Comes after the checks above, so that a line refused by them does not ask for its ID.
    if (!ClaimLocalID(navMesh.localIdentifier, file, error))
        return false;
    file.navMeshes.push_back(navMesh);
    return true;
}

bool WriteDescribedNavMeshes(FileBuild& build, std::string& error)
{
    // Whether the context has a writer is passed as a flag beside the function that calls it,
    // since the call itself does not test for null.
    return WriteAssets(build.file.navMeshes, "navmesh", build.context.writeNavMesh != nullptr,
                       "writes navigation meshes", [&](const DescribedNavMesh& navMesh, std::string& problem) {
                           return build.context.writeNavMesh(navMesh, build.writer, problem);
                       },
                       error);
}
