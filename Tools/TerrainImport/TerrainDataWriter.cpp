/*
 * Turns a terrain description into a TerrainData object and adds that object to the serialized
 * file being built. WriteTerrainData registers the classes, creates a temporary object, has it
 * filled and passes it to the writer through a transfer target. FillDescribedTerrain builds the
 * heightmap first, because tree placement samples it, then the splat layers, grass and trees. Any
 * requested inconsistency is applied last, over otherwise complete data. A size the heightmap
 * generator rejects stops the work before anything reaches the writer.
 */
#include "Tools/TerrainImport/TerrainDataWriter.h"

#include <memory>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/TerrainImport/TerrainHeightmaps.h"

namespace
{
// An unrecognised name is not an error: it gives the flat shape, just as an empty one does.
HeightmapShape ShapeNamed(const std::string& name)
{
    if (name == "ramp")
        return HeightmapShape::kRamp;
    if (name == "bump")
        return HeightmapShape::kBump;
    if (name == "fractal")
        return HeightmapShape::kFractal;
    return HeightmapShape::kFlat;
}

// Makes the asset inconsistent in the way the kind names.
void Break(TerrainData& data, const std::string& kind)
{
    // A kind that matches no branch leaves the data as it was filled.
    Heightmap& heightmap = data.GetHeightmap();
    // Keeps 10 samples while the resolution still claims the full square, which is 33 x 33 = 1089
    // at the smallest size.
    if (kind == "short")
        heightmap.Heights().resize(10);
    else if (kind == "narrow")
        heightmap.SetResolution(heightmap.GetWidth(), heightmap.GetHeight(), heightmap.GetLevels() + 1);
    else if (kind == "errors")
        heightmap.PrecomputedError().resize(heightmap.PrecomputedError().size() / 2);
    else if (kind == "details")
    {
        // One patch claims 0x8000 samples a side, which by the S * S layout of FillDescribedGrass
        // calls for 2^30 counts for its single layer, yet it holds three.
        DetailDatabase& details = data.GetDetailDatabase();
        details.prototypes.resize(1);
        details.patchCount = 1;
        details.patchSamples = 0x8000;
        details.patches.resize(1);
        details.patches[0].layerIndices = {0};
        details.patches[0].numberOfObjects = {1, 2, 3};
    }
    else if (kind == "alphamaps")
        data.GetSplatDatabase().splats.resize(6);
}

// Lets a unique_ptr end an object made by NewObject through the object system instead of a plain
// delete, on early returns as well.
struct TerrainDataDeleter
{
    void operator()(TerrainData* data) const { DestroyAndFreeObject(data); }
};

// The asset's class and those its stored references name.
void RegisterStoredClasses()
{
    // Each class is looked up before it is registered, so writing several terrains in one run
    // registers it once.
    if (FindClassInfo(Kyvex::GameObject::kClassID) == nullptr)
        Kyvex::GameObject::RegisterClass();
    if (FindClassInfo(Texture::kClassID) == nullptr)
        Texture::RegisterClass();
    if (FindClassInfo(Texture2D::kClassID) == nullptr)
        Texture2D::RegisterClass();
    if (FindClassInfo(TerrainData::kClassID) == nullptr)
        TerrainData::RegisterClass();
}
// Every patch lists every layer, each with the same count on every sample.
void FillDescribedGrass(const std::vector<DescribedGrassLayer>& layers, DetailDatabase& details)
{
    if (layers.empty())
        return;
    // The grid dimensions come from the first layer alone and hold for every layer; later layers
    // contribute just their texture, render mode and count.
    const int P = layers[0].patchCount, S = layers[0].patchSamples;
    details.patchCount = P;
    details.patchSamples = S;
    details.patches.assign(size_t(P) * size_t(P), DetailPatch());
    for (size_t i = 0; i < layers.size(); ++i)
    {
        // The prototype is appended in step with the loop, so on a database that starts without
        // prototypes, layer i is prototype i, the number the patches store.
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>::FromInstanceID(int(layers[i].texture));
        prototype.renderMode = layers[i].renderMode;
        details.prototypes.push_back(prototype);
        details.preloadTextureAtlasData.push_back(prototype.prototypeTexture);
        for (DetailPatch& patch : details.patches)
        {
            patch.layerIndices.push_back(UInt8(i));
            // Counts are laid end to end, one block of S * S per layer, in the order of
            // layerIndices. With S = 8 and two layers a patch holds 128 counts, and layer 1 starts
            // at 64.
            patch.numberOfObjects.insert(patch.numberOfObjects.end(), size_t(S) * size_t(S), UInt8(layers[i].objects));
        }
    }
}

// The ground's height under (x, z), as a fraction of the height scale: a
// tree's y, so that it stands on the ground rather than at its foot.
float GroundUnder(const Heightmap& heightmap, float x, float z)
{
    // The interpolated height is divided by the vertical scale to get the fraction back; a scale
    // of zero gives 0 rather than a division by zero.
    const float scale = heightmap.GetScale().y;
    return scale != 0.0f ? heightmap.GetInterpolatedHeight(x, z) / scale : 0.0f;
}

// A tree of the description (the grids' trees are the default one, white
// and of full size) on the ground, unlit by any lightmap.
TreeInstance PlacedTree(const DescribedTree& tree, const Heightmap& heightmap)
{
    TreeInstance instance;
    instance.position = Vector3f(tree.x, GroundUnder(heightmap, tree.x, tree.z), tree.z);
    instance.widthScale = tree.widthScale;
    instance.heightScale = tree.heightScale;
    instance.color = ColorRGBA32(tree.colour[0], tree.colour[1], tree.colour[2], tree.colour[3]);
    instance.lightmapColor = ColorRGBA32(255, 255, 255, 255);
    // The prototype number is copied unchecked, so the description must name one that exists.
    instance.index = tree.prototype;
    return instance;
}

// One prototype per grid, its trees at the centres of an n x n grid; then the trees placed one by one.
void FillDescribedTrees(const std::vector<DescribedTreeGrid>& grids, const std::vector<DescribedTree>& singles,
                        const Heightmap& heightmap, TreeDatabase& trees)
{
    for (const DescribedTreeGrid& grid : grids)
    {
        TreePrototype prototype;
        prototype.prefab = PPtr<Kyvex::GameObject>::FromInstanceID(int(grid.prefab));
        // Read before the push, so it is the position the new prototype is about to take. A grid
        // with count 0 still adds its prototype and thereby shifts the numbers of later grids.
        const SInt32 index = SInt32(trees.prototypes.size());
        trees.prototypes.push_back(prototype);
        for (int x = 0; x < grid.count; ++x)
            for (int z = 0; z < grid.count; ++z)
            {
                DescribedTree tree;
                tree.prototype = index;
                // The half step puts trees at cell centres, off the terrain's border: a count of 2
                // gives 0.25 and 0.75 on each axis.
                tree.x = (x + 0.5f) / grid.count;
                tree.z = (z + 0.5f) / grid.count;
                trees.instances.push_back(PlacedTree(tree, heightmap));
            }
    }
    // Single trees add no prototype; their index refers to those the grids have just added, in
    // grid order.
    for (const DescribedTree& tree : singles)
        trees.instances.push_back(PlacedTree(tree, heightmap));
}
} // namespace

bool FillDescribedTerrain(const DescribedTerrain& terrain, TerrainData& data, std::string& error)
{
    // Thickness is not taken from the description, so the recipe's default of 1 applies.
    HeightmapRecipe recipe;
    recipe.shape = ShapeNamed(terrain.shape);
    recipe.size = terrain.size;
    recipe.height = terrain.height;
    recipe.bumpSize = terrain.bumpSize;
    recipe.seed = uint32_t(terrain.seed);
    recipe.scale = Vector3f(terrain.scale[0], terrain.scale[1], terrain.scale[2]);
    // The size is the one thing that makes this fail, which is why the message speaks of nothing
    // else. Name, layers and trees are still untouched at that point.
    if (!FillHeightmap(data.GetHeightmap(), recipe))
    {
        error = "size " + std::to_string(terrain.size) + " is not 16 x 2^L + 1 from 33 to 1025";
        return false;
    }
    data.SetName(terrain.name.c_str());
    // References are written as {0, local ID}: the textures of the same file.
    SplatDatabase& splat = data.GetSplatDatabase();
    for (const DescribedSplatLayer& layer : terrain.layers)
    {
        SplatPrototype prototype;
        prototype.texture = PPtr<Texture2D>::FromInstanceID(int(layer.texture));
        prototype.tileSize = Vector2f(layer.tileSize[0], layer.tileSize[1]);
        splat.splats.push_back(prototype);
    }
    for (SInt64 alphamap : terrain.alphamaps)
        splat.alphaTextures.push_back(PPtr<Texture2D>::FromInstanceID(int(alphamap)));
    splat.alphamapResolution = terrain.alphamapResolution;
    splat.baseMapResolution = terrain.baseMapResolution;
    FillDescribedGrass(terrain.grass, data.GetDetailDatabase());
    // Needs the finished heightmap, scale included, since every tree's y is read from it.
    FillDescribedTrees(terrain.trees, terrain.singleTrees, data.GetHeightmap(), data.GetTreeDatabase());
    // Must stay behind the tree placement, which would otherwise sample a heightmap already cut
    // short.
    if (!terrain.broken.empty())
        Break(data, terrain.broken);
    return true;
}

bool WriteTerrainData(const DescribedTerrain& terrain, SerializedFileWriter& writer, std::string& error)
{
    RegisterStoredClasses();
    std::unique_ptr<TerrainData, TerrainDataDeleter> data(NewObject<TerrainData>(kMemDefault, 0));
    if (!FillDescribedTerrain(terrain, *data, error))
        return false;
    // The target refers to the object owned above, which lives until this function returns, after
    // AddObject has finished.
    ObjectTransferTarget target(*data);
    writer.AddObject(terrain.localIdentifier, UInt16(TerrainData::kClassID), target);
    return true;
}
