/*
 * Turns the commands of a script class into type-tree nodes, using the address of a value where an
 * instance exists and a temporary where it does not. DescribeField and DescribeArray both go
 * through DescribeValue, which holds the layout of the individual kinds; nested classes and class
 * arrays open a node and run their subcommands inside it. Nodes nest by the pairing of Begin and
 * End calls, and Align acts on the node closed last, so the place of an Align call is part of the
 * described layout. The routines are reached through the plugin table that GetTypeTreePlugins
 * returns.
 */
#include "Runtime/Mono/Serialization/TypeTreeScriptFields.h"

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
constexpr UInt32 kVectorMetaFlag = 0x200000;  // stored engine vectors and float colours
constexpr UInt32 kBitFieldMetaFlag = 0x400001;

TypeTreeBuilder& Builder(const SerializationExecutionContext& context) { return context.GetTransfer<TypeTreeBuilder>(); }

// A value's address inside the instance (so the tree records its offset),
// or a temporary's when there is no instance.
template<class T>
T& ValueAt(void* address, T& temporary)
{
    // The temporary belongs to the caller because the returned reference may point to it.
    return address != nullptr ? *static_cast<T*>(address) : temporary;
}

// Adds one node for a plain value; the node's type follows from T, so T must have the stored
// width.
template<class T>
void DescribeScalar(TypeTreeBuilder& builder, const char* name, UInt32 metaFlags, void* address)
{
    T temporary{};
    builder.Transfer(ValueAt(address, temporary), name, metaFlags);
}

// Float members at the given float indices of the value.
void DescribeFloats(TypeTreeBuilder& builder, void* address, std::initializer_list<std::pair<const char*, int>> members,
                    UInt32 metaFlags = 0)
{
    // Indices count floats, not bytes: index 3 is 12 bytes into the value. A null address is
    // passed on as null instead of being offset, so that ValueAt still falls back to the
    // temporary.
    for (const auto& [name, index] : members)
        DescribeScalar<float>(builder, name, metaFlags, address ? static_cast<float*>(address) + index : nullptr);
}

void DescribeVector3(TypeTreeBuilder& builder, const char* name, UInt32 metaFlags, void* address)
{
    builder.BeginTransfer(name, "Vector3f", address, metaFlags | kVectorMetaFlag);
    DescribeFloats(builder, address, {{"x", 0}, {"y", 1}, {"z", 2}});
    builder.EndTransfer();
}

// Takes no address, since the managed field holds a reference to a string object and not the
// characters themselves. The nodes are therefore the same for a null, empty or long string.
void DescribeString(TypeTreeBuilder& builder, const char* name, UInt32 metaFlags)
{
    builder.BeginTransfer(name, "string", nullptr, metaFlags);
    SInt32 size = 0;
    builder.BeginArrayTransfer("Array", "Array", &size, kHideInEditorMask);
    DescribeScalar<char>(builder, "data", 0, nullptr);
    builder.EndArrayTransfer();
    // Called after the array closes but before the string does, so the alignment belongs to the
    // Array node. It stands for the filler after the characters: "hello" takes 4 + 5 = 9 bytes and
    // is padded to 12.
    builder.Align();
    builder.EndTransfer();
}

template<class Native>
void DescribeNative(TypeTreeBuilder& builder, const char* name, UInt32 metaFlags)
{
    // A default native value is described in place of the field's wrapper object, so a null
    // wrapper gives the same nodes as a filled one.
    Native temporary;
    builder.Transfer(temporary, name, metaFlags);
}

void DescribeReference(TypeTreeBuilder& builder, const char* name, UInt32 metaFlags, ScriptingClassPtr klass)
{
    const std::string typeName = MakeManagedPPtrTypeName(klass);
    // The field's actual target is not looked up; a zero ID is enough to describe the two parts.
    // For a class Enemy the node is "PPtr<$Enemy>" with 4 + 8 = 12 bytes.
    SInt32 instanceID = 0;
    builder.BeginTransfer(name, typeName.c_str(), nullptr, metaFlags);
    builder.TransferPPtrData(instanceID);
    builder.EndTransfer();
}

// One value of a field kind as a node named `name`; `address` is the value
// in the instance or null. `klass` is the class of references.
void DescribeValue(TypeTreeBuilder& builder, ScriptFieldKind kind, const char* name, UInt32 metaFlags, void* address,
                   ScriptingClassPtr klass)
{
    // Cases that return have already closed their node, or never opened one. Cases that break
    // leave their node open for the EndTransfer after the switch, so a new case must end in the
    // way that matches what it opened. A kind without a case adds no node.
    switch (kind)
    {
        case kScriptFieldSInt8: return DescribeScalar<SInt8>(builder, name, metaFlags, address);
        case kScriptFieldUInt8: return DescribeScalar<UInt8>(builder, name, metaFlags, address);
        case kScriptFieldSInt16: return DescribeScalar<SInt16>(builder, name, metaFlags, address);
        case kScriptFieldUInt16: return DescribeScalar<UInt16>(builder, name, metaFlags, address);
        case kScriptFieldSInt32: return DescribeScalar<SInt32>(builder, name, metaFlags, address);
        case kScriptFieldUInt32: return DescribeScalar<UInt32>(builder, name, metaFlags, address);
        case kScriptFieldSInt64: return DescribeScalar<SInt64>(builder, name, metaFlags, address);
        case kScriptFieldUInt64: return DescribeScalar<UInt64>(builder, name, metaFlags, address);
        case kScriptFieldFloat: return DescribeScalar<float>(builder, name, metaFlags, address);
        case kScriptFieldDouble: return DescribeScalar<double>(builder, name, metaFlags, address);
        case kScriptFieldString: return DescribeString(builder, name, metaFlags);
        case kScriptFieldVector3: return DescribeVector3(builder, name, metaFlags, address);
        case kScriptFieldVector2:
            builder.BeginTransfer(name, "Vector2f", address, metaFlags | kVectorMetaFlag);
            DescribeFloats(builder, address, {{"x", 0}, {"y", 1}});
            break;
        case kScriptFieldVector4:
            builder.BeginTransfer(name, "Vector4f", address, metaFlags | kVectorMetaFlag);
            DescribeFloats(builder, address, {{"x", 0}, {"y", 1}, {"z", 2}, {"w", 3}});
            break;
        case kScriptFieldRect:
            builder.BeginTransfer(name, "Rectf", address, metaFlags);
            builder.SetVersion(2);
            DescribeFloats(builder, address, {{"x", 0}, {"y", 1}, {"width", 2}, {"height", 3}});
            break;
        case kScriptFieldQuaternion:
            builder.BeginTransfer(name, "Quaternionf", address, metaFlags | kVectorMetaFlag);
            DescribeFloats(builder, address, {{"x", 0}, {"y", 1}, {"z", 2}, {"w", 3}});
            break;
        case kScriptFieldMatrix4x4:
        {
            // Stored row by row; the managed struct is column-major.
            static const char* const kNames[4][4] = {{"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"},
                                                     {"e20", "e21", "e22", "e23"}, {"e30", "e31", "e32", "e33"}};
            // The loops fix the stored order while the index finds the managed float. The second
            // node, e01, has row 0 and column 1, so its index is 1 * 4 + 0 = 4, which is 16 bytes
            // into the struct.
            builder.BeginTransfer(name, "Matrix4x4f", address, metaFlags);
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    DescribeFloats(builder, address, {{kNames[row][column], column * 4 + row}});
            break;
        }
        case kScriptFieldBounds:
            builder.BeginTransfer(name, "AABB", address, metaFlags);
            DescribeVector3(builder, "m_Center", 0, address);
            // The extent follows the three floats of the center, 12 bytes into the value.
            DescribeVector3(builder, "m_Extent", 0, address ? static_cast<float*>(address) + 3 : nullptr);
            break;
        case kScriptFieldColor:
            builder.BeginTransfer(name, "ColorRGBA", address, metaFlags | kVectorMetaFlag);
            DescribeFloats(builder, address, {{"r", 0}, {"g", 1}, {"b", 2}, {"a", 3}}, kHideInEditorMask);
            break;
        case kScriptFieldColor32:
            builder.BeginTransfer(name, "ColorRGBA", address, metaFlags);
            // Both colour kinds use the type name "ColorRGBA". The version and the children tell
            // them apart: this one is version 2 with a single 4-byte "rgba", the other has four
            // floats and 16 bytes.
            builder.SetVersion(2);
            DescribeScalar<UInt32>(builder, "rgba", kHideInEditorMask, address);
            break;
        case kScriptFieldLayerMask:
            builder.BeginTransfer(name, "BitField", address, metaFlags);
            builder.SetVersion(2);
            // The field's own 0x800 is inherited on top of this constant, which gives the node
            // 0x400801.
            DescribeScalar<UInt32>(builder, "m_Bits", kBitFieldMetaFlag, address);
            break;
        case kScriptFieldAnimationCurve: return DescribeNative<AnimationCurve>(builder, name, metaFlags);
        case kScriptFieldGradient: return DescribeNative<GradientNEW>(builder, name, metaFlags);
        case kScriptFieldRectOffset: return DescribeNative<RectOffset>(builder, name, metaFlags);
        case kScriptFieldGUIStyle: return DescribeNative<GUIStyle>(builder, name, metaFlags);
        case kScriptFieldObjectReference: return DescribeReference(builder, name, metaFlags, klass);
        default: return;
    }
    builder.EndTransfer();
}

// The range test relies on the 1- and 2-byte kinds having consecutive values, with SInt8 first and
// UInt16 last.
constexpr bool IsSmallInteger(ScriptFieldKind kind) { return kind >= kScriptFieldSInt8 && kind <= kScriptFieldUInt16; }

template<ScriptFieldKind kKind>
void DescribeField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    TypeTreeBuilder& builder = Builder(context);
    // There is no instance while the element of a class array is described, and then no field
    // address can be formed.
    void* address = context.instance != nullptr ? context.FieldAddress(descriptor) : nullptr;
    DescribeValue(builder, kKind, descriptor.name, descriptor.metaFlags, address, descriptor.fieldClass);
    // Runs after the value's node is closed, so the flag lands on the field itself: a Boolean with
    // 0x900 ends up as 0x4900.
    if (IsSmallInteger(kKind))
        builder.Align();
}

// One element stands for the array: its elements are never visited.
template<ScriptFieldKind kKind>
void DescribeArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    TypeTreeBuilder& builder = Builder(context);
    builder.BeginTransfer(descriptor.name, "vector", nullptr, descriptor.metaFlags);
    SInt32 size = 0;
    builder.BeginArrayTransfer("Array", "Array", &size, 0);
    // The element gets no flags of its own because it inherits those of the vector node. Its
    // address is null, so the temporary is described even when the array has elements.
    DescribeValue(builder, kKind, "data", 0, nullptr, descriptor.classifiedClass);
    builder.EndArrayTransfer();
    // Byte arrays are aligned twice, here on the Array node and below on the vector node. With
    // field flags 0x800 that gives 0x4800 on Array and 0xc800 on the vector, where 0x8000 marks an
    // aligned child.
    if (kKind == kScriptFieldUInt8)
        builder.Align();
    builder.EndTransfer();
    // For the other small kinds this is the only alignment. It follows the whole array, so the
    // elements themselves are described as tightly packed.
    if (IsSmallInteger(kKind))
        builder.Align();
}

// Wraps the element routine with the array reference in the context. Without an instance the
// reference stays empty, which is enough here because neither DescribeArray nor DescribeClassArray
// looks at an element through it.
void DescribeArrayField(const SerializationCommand& command, SerializationExecutionContext& context)
{
    ScriptingArrayRef ref;
    if (context.instance != nullptr)
        ref = ScriptFieldArrayAccessor(command.descriptor, context).GetArray();
    context.arrayRef = &ref;
    command.elementRoutine(command, context);
    // The reference is a local of this call, so the pointer must not stay in the context after it.
    context.arrayRef = nullptr;
}

void DescribeNestedClass(const SerializationCommand& command, SerializationExecutionContext& context)
{
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    // This step can change the instance: a null nested field is given its object here, before its
    // fields are described.
    const SerializationExecutionContext nested = GetNestedObjectContext(command, context);
    TypeTreeBuilder& builder = Builder(context);
    builder.BeginTransfer(descriptor.name, descriptor.className, nullptr, descriptor.metaFlags);
    // Must run between Begin and End, so that the nested fields become children of this node.
    ExecuteSubCommands(context, command.subCommandCount, nested);
    builder.EndTransfer();
}

// The element class is described once, without an instance.
void DescribeClassArray(const SerializationCommand& command, SerializationExecutionContext& context)
{
    const ScriptFieldDescriptor& descriptor = command.descriptor;
    TypeTreeBuilder& builder = Builder(context);
    // The outer node carries the element class name where DescribeArray uses "vector": an array of
    // Inner gives "inners:Inner", then Array, then "data:Generic Mono" with the fields of Inner
    // below it.
    builder.BeginTransfer(descriptor.name, command.elementClassName, nullptr, descriptor.metaFlags);
    SInt32 size = 0;
    builder.BeginArrayTransfer("Array", "Array", &size, 0);
    builder.BeginTransfer("data", "Generic Mono", nullptr, 0);
    // Works on a copy, so clearing the instance does not affect the commands that follow in the
    // outer context. The null instance makes the field routines use temporaries, which lets an
    // empty or null array still describe its element.
    SerializationExecutionContext element = context;
    element.isObject = true;
    element.instance = nullptr;
    element.klass = nullptr;
    ExecuteSubCommands(context, command.subCommandCount, element);
    builder.EndTransfer();
    builder.EndArrayTransfer();
    builder.EndTransfer();
}

// An empty routine rather than a null pointer, so a callback command can be executed like the
// others and adds no node.
void SkipCallback(const SerializationCommand&, SerializationExecutionContext&) {}

SerializationKindPlugins MakeTypeTreePlugins()
{
    SerializationKindPlugins plugins;
    // Instantiates both templates for the kinds visited, and the kind serves as the table index,
    // so a routine knows its kind at compile time.
    ForEachScriptFieldKind([&]<ScriptFieldKind kKind>() {
        plugins.fieldRoutines[kKind] = &DescribeField<kKind>;
        plugins.arrayRoutines[kKind] = &DescribeArray<kKind>;
    });
    plugins.nestedClassRoutine = &DescribeNestedClass;
    plugins.arrayFieldRoutine = &DescribeArrayField;
    plugins.classArrayRoutine = &DescribeClassArray;
    plugins.callbackRoutine = &SkipCallback;
    return plugins;
}
}

std::string MakeManagedPPtrTypeName(ScriptingClassPtr klass)
{
    // A null class gives an empty name, so the result is "PPtr<$>".
    return std::string("PPtr<$") + (klass != nullptr ? ScriptingClassGetName(klass) : "") + ">";
}

const SerializationKindPlugins& GetTypeTreePlugins()
{
    // Built on the first call and constant afterwards. Initialization of a local static is
    // thread-safe, and the reference stays valid for command lists built later.
    static const SerializationKindPlugins plugins = MakeTypeTreePlugins();
    return plugins;
}
