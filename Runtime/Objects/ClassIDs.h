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

    // A class that stored game objects may still list but that this engine
    // no longer registers; repair drops such entries silently.
    kClassID_RetiredComponent = 17,

    // Size of the class-ID space: every registered class ID is below it.
    kClassIDCount = 321,
};
