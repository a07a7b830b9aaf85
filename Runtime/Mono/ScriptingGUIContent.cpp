/*
 * Copies a managed GUI content object into a shared scratch record, reading three instance fields
 * at cached byte offsets. The record is reset on each call, so a returned reference keeps its
 * content just until the next conversion.
 */
#include "Runtime/Mono/ScriptingGUIContent.h"

#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
const uint32_t kStaticField = 0x10;

// Byte offsets of the content's text, image and tooltip fields, found once per class.
struct ContentFields
{
    ScriptingClassPtr klass = nullptr;
    int offsets[3] = {0, 0, 0};
    bool found = false;
};

const ContentFields& FieldsOf(ScriptingClassPtr klass)
{
    static ContentFields cached;
    // The cache holds one class, and another class replaces it. A class with too few fields is
    // remembered too, with found false, so it is not searched again.
    if (cached.klass == klass)
        return cached;
    cached = ContentFields();
    cached.klass = klass;
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(klass, fields);
    int count = 0;
    // Static fields have no place in the instance and are skipped. A static s followed by instance
    // fields a, b, c and d gives the offsets of a, b and c.
    for (ScriptingFieldPtr field : fields)
        if ((ScriptingFieldGetFlags(field) & kStaticField) == 0 && count < 3)
            cached.offsets[count++] = ScriptingFieldGetOffset(field);
    cached.found = count == 3;
    return cached;
}

ScriptingObjectPtr FieldObject(ScriptingObjectPtr owner, int offset)
{
    return *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(owner) + offset);
}
}

GUIContent& ContentFromScript(ScriptingObjectPtr managedContent)
{
    GUIContent& content = GetScratchGUIContent();
    content = GUIContent();
    if (managedContent == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        return content;
    }
    const ContentFields& fields = FieldsOf(ScriptingObjectGetClass(managedContent));
    if (!fields.found)
        return content;
    // Fields are matched by position, not by name or type, so reordering them in the managed class
    // would break these reads.
    content.text = ScriptingStringToUTF16(FieldObject(managedContent, fields.offsets[0]));
    const int image = ScriptingObjectGetInstanceID(FieldObject(managedContent, fields.offsets[1]));
    content.image = InstanceIDToObjectOfClass<Texture>(image) != nullptr ? image : 0;
    content.tooltip = ScriptingStringToUTF16(FieldObject(managedContent, fields.offsets[2]));
    return content;
}
