#pragma once
// The terrain family: `terrain <local ID> <name> flat|ramp|bump|fractal
// <size> [options]` lines, each a TerrainData asset of a generated heightmap
// with its splat layers, alphamaps, grass and trees, or a deliberately broken
// one, written after the file's textures by the context's terrain writer
// (Tools/TerrainImport). Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

bool ParseTerrainStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool WriteDescribedTerrains(FileBuild& build, std::string& error);
