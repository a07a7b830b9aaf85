/*
 * Reads mesh lines into records and later builds each record's procedural mesh and adds it to the
 * file being written. The parser checks shape, compression and collision kind, so the writing step
 * takes them as given and has no failure of its own to report.
 */
#include "Tools/DataBuilder/DescribedMeshes.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"

#include <algorithm>

// mesh <local ID> <shape> [compression <0-3>] [name "<text>"] [collision convex|triangles|both]
bool ParseMeshStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedMesh mesh;
    bool ok = tokens.size() >= 3 && ParseValue(tokens[1], mesh.localIdentifier);
    if (ok)
    {
        const std::vector<std::string>& shapes = ProceduralMeshShapes();
        mesh.shape = tokens[2];
        // The name is checked against the generator's own list, so WriteDescribedMeshes passes on
        // only shapes found there.
        ok = std::find(shapes.begin(), shapes.end(), mesh.shape) != shapes.end();
    }
    for (size_t i = 3; ok && i < tokens.size(); i += 2)
    {
        // An option without a value fails here, before its value is read. A repeated option is
        // accepted and the last one counts.
        ok = i + 1 < tokens.size();
        if (ok && tokens[i] == "compression")
            ok = ParseValue(tokens[i + 1], mesh.compression) && mesh.compression >= 0 && mesh.compression <= 3;
        else if (ok && tokens[i] == "name")
            mesh.name = tokens[i + 1];
        else if (ok && tokens[i] == "collision")
        {
            const std::string& kind = tokens[i + 1];
            // The flags are bits, 2 for convex and 4 for triangles, so both is 6. An unknown kind
            // gives 0, which the next line rejects.
            mesh.usageFlags = kind == "convex" ? 2u : kind == "triangles" ? 4u : kind == "both" ? 6u : 0u;
            ok = mesh.usageFlags != 0;
        }
        else
            ok = false;
    }
    if (!ok)
    {
        error = "mesh needs: local ID, a shape (quad, cube, sphere, capsule, cylinder, plane, icosahedron, icosphere, "
                "pyramid, skinned-cylinder), "
                "then optionally compression 0-3, name \"<text>\" and collision convex, triangles or both";
        return false;
    }
    if (!ClaimLocalID(mesh.localIdentifier, file, error))
        return false;
    file.meshes.push_back(mesh);
    return true;
}

bool WriteDescribedMeshes(FileBuild& build, std::string& error)
{
    for (const DescribedMesh& described : build.file.meshes)
    {
        BuiltMesh mesh = MakeProceduralMesh(described.shape, described.compression);
        if (!described.name.empty())
            mesh->SetName(described.name.c_str());
        mesh->SetMeshUsageFlags(described.usageFlags);
        // The target refers to the mesh instead of owning it, so the mesh has to stay alive until
        // AddObject returns.
        ObjectTransferTarget target(*mesh);
        build.writer.AddObject(described.localIdentifier, Mesh::kClassID, target);
    }
    return true;
}
