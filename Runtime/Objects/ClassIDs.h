#pragma once
// Class IDs the object model itself tests for. Class IDs are stored in
// serialized files, so a class keeps its number for ever.

enum ClassIDType : int
{
    kClassID_Undefined = -1,
    kClassID_Object = 0,
    kClassID_GameObject = 1,
    kClassID_Component = 2,
    kClassID_Transform = 4,
    kClassID_Behaviour = 8,
    kClassID_GameManager = 9,
    kClassID_EditorExtension = 18,
    kClassID_Rigidbody2D = 50,
    kClassID_Collider2D = 53,
    kClassID_Rigidbody = 54,
    kClassID_Animator = 95,
    kClassID_MonoBehaviour = 114,
    kClassID_TerrainData = 156,
    kClassID_Canvas = 223,
    kClassID_RectTransform = 224,

    // Classes of other subsystems that loading, scene loads and the
    // unused-asset collection treat apart.
    kClassID_Material = 21,
    kClassID_Texture = 27,
    kClassID_Texture2D = 28,
    kClassID_Mesh = 43,
    kClassID_Shader = 48,
    kClassID_AnimationClip = 74,
    kClassID_TagManager = 78,
    kClassID_RenderTexture = 84,
    kClassID_Cubemap = 89,
    kClassID_MonoScript = 115,
    kClassID_Texture3D = 117,
    kClassID_AssetBundle = 142,
    kClassID_ResourceManager = 147,
    kClassID_NetworkManager = 149,
    kClassID_LightmapSettings = 157,
    kClassID_WebCamTexture = 158,
    kClassID_SparseTexture = 171,
    kClassID_NavMeshSettings = 196,
    kClassID_SpriteRenderer = 212,
    kClassID_Sprite = 213,

    // A class that stored game objects may still list but that this engine
    // no longer registers; repair drops such entries silently.
    kClassID_RetiredComponent = 17,

    // Size of the class-ID space: every registered class ID is below it.
    kClassIDCount = 321,
};
