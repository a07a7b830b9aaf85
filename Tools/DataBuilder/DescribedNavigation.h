#pragma once
// The navigation family: `navmesh <local ID> <name> tiles <W>x<H> tileSize
// <S> [cell <C>] [grid <n>] [hole <x>,<z>]... [broken magic]` lines, each a
// tiled navigation mesh written after the file's terrains by the context's
// navigation-mesh writer (Tools/NavMeshImport). A scene's occlusion data is
// its own family (DescribedOcclusion.h). Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

bool ParseNavMeshStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool WriteDescribedNavMeshes(FileBuild& build, std::string& error);
