/*
 * Keeps the materials that draw a terrain in step with its splat block: one pass material per
 * alphamap of four layers, and one for the base map seen from afar. Shaders are chosen first, from
 * the template material or by name, because a material is bound to its shader when created. Update
 * then does the filling: pass materials, base-map material, reflection keyword. Last, it tells the
 * SplatDatabase which inputs the pass shaders read, which can mark the base map dirty. The
 * base-map step and that report both inspect the pass materials, so these must be filled first.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr unsigned kSplatMaterialHideFlags = 61;
// Set on the pass materials while every reflection the terrain can be given
// is black: the Standard terrain pass then skips its reflection-probe read,
// which adds nothing to such a picture.
const char* const kBlackReflectionsKeyword = "_BLACK_REFLECTIONS";

// The interned property names the terrain materials are filled through.
struct SplatPropertyNames
{
    int32_t control, specColor, shininess, specularTex, metallicTex, mainTex;
    // Indexed by the layer's place within its pass, 0 to 3, not by its index in the terrain.
    int32_t splat[4], normal[4], specular[4], metallic[4], smoothness[4];

    SplatPropertyNames()
    {
        control = FastPropertyName::GetOrCreateIndex("_Control");
        specColor = FastPropertyName::GetOrCreateIndex("_SpecColor");
        shininess = FastPropertyName::GetOrCreateIndex("_Shininess");
        FastPropertyName::GetOrCreateIndex("_Smoothness");
        specularTex = FastPropertyName::GetOrCreateIndex("_SpecularTex");
        metallicTex = FastPropertyName::GetOrCreateIndex("_MetallicTex");
        for (int j = 0; j < 4; ++j)
        {
            const std::string n = std::to_string(j);
            splat[j] = FastPropertyName::GetOrCreateIndex(("_Splat" + n).c_str());
            normal[j] = FastPropertyName::GetOrCreateIndex(("_Normal" + n).c_str());
            specular[j] = FastPropertyName::GetOrCreateIndex(("_Specular" + n).c_str());
            metallic[j] = FastPropertyName::GetOrCreateIndex(("_Metallic" + n).c_str());
            smoothness[j] = FastPropertyName::GetOrCreateIndex(("_Smoothness" + n).c_str());
        }
        mainTex = FastPropertyName::GetOrCreateIndex("_MainTex");
    }
};

const SplatPropertyNames& Names()
{
    // Built on the first call and not at program start, then shared, so the strings are interned
    // once.
    static const SplatPropertyNames names;
    return names;
}

Shader* FindShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    // A missing mapper, a null name and an unknown shader all end as null, which LoadShaders
    // treats alike.
    return mapper != nullptr && name != nullptr ? mapper->FindShader(name) : nullptr;
}

// The reference is cleared even when the material is already gone, so a second call does nothing
// and the next update makes a new one.
void DestroyMaterial(PPtr<Kyvex::Material>& material)
{
    if (material.GetInstanceID() != 0 && material.Resolve() != nullptr)
        DestroyObjectByInstanceID(material.GetInstanceID());
    material = PPtr<Kyvex::Material>();
}

// Shaders differ in the properties they declare, so the three overloads skip a name the material
// does not have.
void SetIfPresent(Kyvex::Material& material, int32_t name, Texture* texture)
{
    if (material.HasProperty(name))
        material.SetTexture(name, texture);
}

void SetIfPresent(Kyvex::Material& material, int32_t name, const ColorRGBAf& value)
{
    if (material.HasProperty(name))
        material.SetColor(name, value);
}

void SetIfPresent(Kyvex::Material& material, int32_t name, float value)
{
    if (material.HasProperty(name))
        material.SetFloat(name, value);
}

// Expects an array of kMaxPasses entries; empty slots are passed over.
bool AnyHasProperty(const PPtr<Kyvex::Material>* materials, int32_t name)
{
    for (int i = 0; i < SplatMaterials::kMaxPasses; ++i)
        if (Kyvex::Material* material = materials[i].Resolve(); material != nullptr && material->HasProperty(name))
            return true;
    return false;
}

// The splat-layer properties of one of a pass's four layers.
void SetLayerProperties(Kyvex::Material& material, int j, const SplatPrototype* layer, const Vector3f& size)
{
    const SplatPropertyNames& n = Names();
    // A pass has four places, but the last one may have fewer layers: with 5 layers, places 1 to 3
    // of pass 1 arrive here as null. Clearing them stops a removed layer's textures from
    // lingering.
    if (layer == nullptr)
    {
        SetIfPresent(material, n.splat[j], static_cast<Texture*>(nullptr));
        SetIfPresent(material, n.normal[j], static_cast<Texture*>(nullptr));
        SetIfPresent(material, n.specular[j], ColorRGBAf(0, 0, 0, 0));
        SetIfPresent(material, n.metallic[j], 0.0f);
        return;
    }
    Texture2D* texture = layer->texture.Resolve();
    if (material.HasProperty(n.splat[j]))
    {
        // Tiles across the terrain: a size of 1000 and a tile size of 15 repeat the texture 66.67
        // times.
        const float scaleX = size.x / layer->tileSize.x, scaleZ = size.z / layer->tileSize.y;
        material.SetTexture(n.splat[j], texture);
        material.SetTextureScale(n.splat[j], scaleX, scaleZ);
        // The terrain size cancels out, leaving the offset in tiles: 7.5 with a tile size of 15
        // gives 0.5. MakeSampler in SplatDatabase.cpp starts its walk from the same ratio, so near
        // and far views line up.
        material.SetTextureOffset(n.splat[j], scaleX * layer->tileOffset.x / size.x,
                                  scaleZ * layer->tileOffset.y / size.z);
    }
    SetIfPresent(material, n.normal[j], layer->normalMap.Resolve());
    const Vector4f& s = layer->specularMetallic;
    SetIfPresent(material, n.specular[j], ColorRGBAf(s.x, s.y, s.z, 0.0f));
    SetIfPresent(material, n.metallic[j], s.w);
    const bool alpha = texture != nullptr && HasAlphaTextureFormat(texture->GetTextureFormat());
    // A texture with alpha supplies smoothness per texel, so the factor is 1. Otherwise the
    // layer's value is used, the same value the base map gets in its alpha channel.
    SetIfPresent(material, n.smoothness[j], alpha ? 1.0f : layer->smoothness);
}
} // namespace

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Kyvex::Material> materialTemplate,
                               const TerrainShaderNames& shaders, ColorRGBA32 legacySpecular, float legacyShininess)
    : m_TerrainData(terrainData), m_Template(materialTemplate), m_ShaderNames(shaders),
      m_LegacySpecular(legacySpecular), m_LegacyShininess(legacyShininess)
{
    // Must come before Update, which creates the materials from these shaders.
    LoadShaders();
    Update();
}

SplatMaterials::~SplatMaterials() { DestroyMaterials(); }

void SplatMaterials::DestroyMaterials()
{
    for (PPtr<Kyvex::Material>& material : m_PassMaterials)
        DestroyMaterial(material);
    DestroyMaterial(m_BaseMapMaterial);
}

// The shaders do not depend on the terrain data, so existing materials are kept and refilled.
void SplatMaterials::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    Update();
}

void SplatMaterials::SetTemplate(PPtr<Kyvex::Material> materialTemplate, const TerrainShaderNames& shaders)
{
    if (materialTemplate == m_Template && shaders.main == m_ShaderNames.main)
        return;
    m_Template = materialTemplate;
    m_ShaderNames = shaders;
    // UpdatePassMaterial picks a shader just when it creates a material, so the old ones have to
    // go or they would keep the previous shader.
    DestroyMaterials();
    LoadShaders();
    Update();
}

// Stores the values; they reach the materials at the next Update, and then only without a
// template.
void SplatMaterials::SetLegacyValues(ColorRGBA32 specular, float shininess)
{
    m_LegacySpecular = specular;
    m_LegacyShininess = shininess;
}

// The main shader comes from the template if there is one, else from its name. The other two are
// taken from the main shader's dependencies, then by name, and Diffuse is the last resort for the
// three.
void SplatMaterials::LoadShaders()
{
    m_MainShader = m_AddPassShader = m_BaseMapShader = nullptr;
    if (Kyvex::Material* materialTemplate = m_Template.Resolve())
    {
        m_MainShader = materialTemplate->GetShader();
        // A template without a shader gets the default one; the main shader name is not tried in
        // this case.
        if (m_MainShader == nullptr)
            m_MainShader = Shader::GetDefault();
    }
    else
        m_MainShader = FindShaderByName(m_ShaderNames.main);
    if (m_MainShader != nullptr)
    {
        m_AddPassShader = m_MainShader->GetDependency("AddPassShader");
        m_BaseMapShader = m_MainShader->GetDependency("BaseMapShader");
    }
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShaderByName(m_ShaderNames.addPass);
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShaderByName(m_ShaderNames.baseMap);
    bool replaced = false;
    // A shader can still be null if Diffuse is not found either, which is why the update methods
    // test before creating a material.
    for (Shader** shader : {&m_MainShader, &m_AddPassShader, &m_BaseMapShader})
        if (*shader == nullptr)
        {
            *shader = FindShaderByName("Diffuse");
            replaced = true;
        }
    // One message, however many shaders were replaced.
    if (replaced)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
}

void SplatMaterials::SetLegacyProperties(Kyvex::Material& material) const
{
    const ColorRGBA32& s = m_LegacySpecular;
    // Bytes become the 0 to 1 range: 128 gives 0.502.
    SetIfPresent(material, Names().specColor, ColorRGBAf(s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, s.a / 255.0f));
    SetIfPresent(material, Names().shininess, m_LegacyShininess);
}

// Creates the slot's material if needed, then copies a changed template, then writes the terrain's
// values. The copy has to precede those writes, or it would overwrite them.
void SplatMaterials::UpdatePassMaterial(int slot, TerrainData* data, Kyvex::Material* materialTemplate,
                                        bool templateChanged)
{
    Kyvex::Material* material = m_PassMaterials[slot].Resolve();
    // Slot 0 draws the first four layers with the main shader; later slots add theirs with the
    // add-pass shader.
    Shader* shader = slot == 0 ? m_MainShader : m_AddPassShader;
    if (material == nullptr)
    {
        if (shader == nullptr)
            return;
        material = Kyvex::Material::CreateMaterial(*shader, kSplatMaterialHideFlags);
        // The slot number raises the queue, so pass 2 sorts after pass 1 and both after the first.
        material->SetCustomRenderQueue(material->GetEffectiveRenderQueue() + slot);
        m_PassMaterials[slot] = PPtr<Kyvex::Material>(material);
    }
    if (templateChanged && materialTemplate != nullptr)
    {
        // The copy can bring in the template's own queue, which would lose the slot's place in the
        // order.
        const int queue = material->GetCustomRenderQueue();
        material->CopyPropertiesFrom(*materialTemplate);
        material->SetCustomRenderQueue(queue);
    }
    const SplatPropertyNames& n = Names();
    if (data != nullptr)
    {
        SplatDatabase& splat = data->GetSplatDatabase();
        SetIfPresent(*material, n.mainTex, splat.GetBasemap());
        // Layer inputs go just to a shader that declares four splats per pass; another shader
        // still gets the base map as its main texture.
        if (material->GetTag("SplatCount", false, "") == "4")
        {
            material->SetTexture(n.control, splat.GetAlphaTexture(slot));
            // Turned off first and on again only if a layer of this pass has a normal map, so
            // removing the last one clears the keyword.
            material->DisableKeyword("_TERRAIN_NORMAL_MAP");
            const Vector3f size = data->GetHeightmap().GetSize();
            bool normalMaps = false;
            for (int j = 0; j < 4; ++j)
            {
                // Slot 1, place 2 is layer 6; an index past the last layer gives a null prototype.
                const size_t layer = size_t(4 * slot + j);
                const SplatPrototype* prototype = layer < splat.splats.size() ? &splat.splats[layer] : nullptr;
                normalMaps = normalMaps || (prototype != nullptr && prototype->normalMap.Resolve() != nullptr);
                SetLayerProperties(*material, j, prototype, size);
            }
            if (normalMaps)
                material->EnableKeyword("_TERRAIN_NORMAL_MAP");
        }
    }
    else
    {
        // Without terrain data the texture references are dropped, so the material does not hold
        // on to the previous terrain's maps.
        SetIfPresent(*material, n.mainTex, static_cast<Texture*>(nullptr));
        SetIfPresent(*material, n.control, static_cast<Texture*>(nullptr));
        for (int j = 0; j < 4; ++j)
        {
            SetIfPresent(*material, n.splat[j], static_cast<Texture*>(nullptr));
            SetIfPresent(*material, n.normal[j], static_cast<Texture*>(nullptr));
        }
    }
    // With a template these two values are the template's to set, so they are left alone.
    if (materialTemplate == nullptr)
        SetLegacyProperties(*material);
}

void SplatMaterials::UpdateBaseMapMaterial(TerrainData* data, Kyvex::Material* materialTemplate, bool templateChanged)
{
    if (data == nullptr || m_BaseMapShader == nullptr)
    {
        // A base-map material left from earlier data goes too, and GetBaseMapMaterial then returns
        // null.
        DestroyMaterial(m_BaseMapMaterial);
        return;
    }
    Kyvex::Material* baseMapMaterial = m_BaseMapMaterial.Resolve();
    if (baseMapMaterial == nullptr)
    {
        baseMapMaterial = Kyvex::Material::CreateMaterial(*m_BaseMapShader, kSplatMaterialHideFlags);
        m_BaseMapMaterial = PPtr<Kyvex::Material>(baseMapMaterial);
    }
    const SplatPropertyNames& n = Names();
    // Must agree with what BlendMetallicBasemap writes. Update passes the same test on _Metallic0
    // to SetMaterialRequiresMetallic, so the choice of slot and the contents follow one condition.
    const int32_t companion = AnyHasProperty(m_PassMaterials, n.metallic[0]) ? n.metallicTex : n.specularTex;
    // The template's own values of the two maps are overwritten just below.
    if (templateChanged && materialTemplate != nullptr)
        baseMapMaterial->CopyPropertiesFrom(*materialTemplate);
    SplatDatabase& splat = data->GetSplatDatabase();
    // GetBasemap may regenerate the map here if the active colour space has changed, and gives
    // null while the map is unregistered.
    SetIfPresent(*baseMapMaterial, n.mainTex, splat.GetBasemap());
    SetIfPresent(*baseMapMaterial, companion, splat.GetMetallicBasemap());
    if (materialTemplate == nullptr)
        SetLegacyProperties(*baseMapMaterial);
}

void SplatMaterials::Update()
{
    Kyvex::Material* materialTemplate = m_Template.Resolve();
    const int64_t crc = materialTemplate != nullptr ? int64_t(materialTemplate->ComputeStateCRC()) : 0;
    // The checksum detects edits inside the same template, which comparing references would miss;
    // no template counts as 0.
    const bool templateChanged = crc != m_TemplateCRC;
    m_TemplateCRC = crc;
    TerrainData* data = m_TerrainData.Resolve();
    // One pass per alphamap and at least one, so a terrain without alphamaps still has a material.
    // Slots from this count up to kMaxPasses are emptied below, and alphamaps beyond kMaxPasses
    // get no pass.
    const int passes =
        data != nullptr ? std::max<int>(1, int(data->GetSplatDatabase().alphaTextures.size())) : 1;
    for (int slot = 0; slot < kMaxPasses; ++slot)
    {
        if (slot < passes)
            UpdatePassMaterial(slot, data, materialTemplate, templateChanged);
        else
            DestroyMaterial(m_PassMaterials[slot]);
    }
    UpdateBaseMapMaterial(data, materialTemplate, templateChanged);
    UpdateReflectionKeyword();
    if (data != nullptr)
    {
        const SplatPropertyNames& n = Names();
        // A changed answer marks the base map dirty but does not rebuild it; that waits for
        // RegenerateBasemapIfDirty. Testing place 0 is enough to learn which kind of input the
        // shader reads.
        data->GetSplatDatabase().SetMaterialRequiresSmoothness(AnyHasProperty(m_PassMaterials, n.smoothness[0]));
        data->GetSplatDatabase().SetMaterialRequiresMetallic(AnyHasProperty(m_PassMaterials, n.metallic[0]));
    }
}

void SplatMaterials::UpdateReflectionKeyword()
{
    // Runs every frame: the keyword is looked up once, and a material whose
    // set does not change is left as it is.
    static const int keyword = GetOrCreateShaderKeyword(kBlackReflectionsKeyword);
    const ReflectionProbes* probes = GetReflectionProbesPtr();
    // Without a probe manager the reflections count as not black, so the keyword is off.
    const bool black = probes != nullptr && probes->AllReflectionsBlack();
    const auto apply = [black](const PPtr<Kyvex::Material>& slot) {
        if (Kyvex::Material* material = slot.Resolve())
        {
            // The whole set is read, altered and written back, which leaves the other keywords,
            // such as _TERRAIN_NORMAL_MAP, as they were.
            ShaderKeywordSet keywords = material->GetShaderKeywordSet();
            if (black)
                keywords.Enable(keyword);
            else
                keywords.Disable(keyword);
            material->SetShaderKeywordSet(keywords);
        }
    };
    for (const PPtr<Kyvex::Material>& slot : m_PassMaterials)
        apply(slot);
    // The standard base-map shader leaves the same read out far away.
    apply(m_BaseMapMaterial);
}

Kyvex::Material* SplatMaterials::GetBaseMapMaterial() const { return m_BaseMapMaterial.Resolve(); }

// Appends in slot order without clearing the vector. Stopping at the first gap loses nothing after
// a normal Update, which fills slots from 0 upwards and empties the rest.
void SplatMaterials::GetPassMaterials(std::vector<Kyvex::Material*>& out) const
{
    for (const PPtr<Kyvex::Material>& slot : m_PassMaterials)
    {
        Kyvex::Material* material = slot.Resolve();
        if (material == nullptr)
            break;
        out.push_back(material);
    }
}
