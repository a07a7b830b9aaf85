#pragma once
// Procedural-texture packages in the builder's description: the lines of a
// `package <name> ... end` block build a package of the procedural-texture
// kit (Kits/Procedural/PackageFormat.h), whose bytes a `UInt8[]` field then
// takes with `package <name>` in place of its values (a SubstanceArchive's
// m_PackageData, for one). See docs/scenes.md.
#include <map>
#include <string>
#include <vector>

#include "Kits/Procedural/PackageFormat.h"
#include "Tools/DataBuilder/StatementFamily.h"

// One line inside a package block (tokens as the description splits them):
// `prototype "<name>"`, `input <uid> <type> "<name>" [<default>...]` or
// `output <uid> "<name>" <generator> [<parameter>...]`. False with error.
bool ParsePackageLine(const std::vector<std::string>& tokens, ProceduralPackage::Package& package,
                      std::string& error);

// The package's bytes; false with error when the kit would refuse it.
bool WriteDescribedPackage(const ProceduralPackage::Package& package, std::vector<uint8_t>& bytes,
                           std::string& error);

// `UInt8[] <name> package <package>`: the declared package's bytes stand
// for the values (a trailing "flags <n>" stays); other lines are left as
// they are. False with error for a package not declared before the line.
bool ExpandPackageValues(Tokens& tokens, const std::map<std::string, std::vector<UInt8>>& packages,
                         std::string& error);
