#pragma once
// What the safe-read kind of script-field serialization reads stored values
// into: native records of the engine value types as they are stored
// (members looked up by name, so a member that is not stored keeps its
// value), the native form of one object reference, and the readers of stored
// arrays and stored arrays of nested classes.
//
// - Arrays of numbers and strings are read with their type names compared:
//   elements stored as the same fixed-size type are copied as one block,
//   other number types are converted element by element.
// - Elements of the other kinds are looked up one by one without comparing
//   their type names (a reference stored as "PPtr<$Enemy>" reads as any
//   reference).
// - A stored count that cannot fit in the object's remaining bytes reads as
//   no element (the damaged data is reported once).
//
// Threading: the thread of the transfer (main or loading thread).
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

// A managed (column-major) Matrix4x4 as stored: "Matrix4x4f" of "e00" to
// "e33", row by row.
struct StoredMatrix4x4
{
    float columns[16] = {};
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[4][4] = {{"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"},
                                                 {"e20", "e21", "e22", "e23"}, {"e30", "e31", "e32", "e33"}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(columns[column * 4 + row], kNames[row][column]);
    }
};

// A managed Color as stored: "ColorRGBA" of "r", "g", "b", "a".
using StoredColor = StoredColorRGBAfValue;

// A managed Color32 as stored: "ColorRGBA" of one "rgba" (bytes in stream order).
struct StoredColor32
{
    ColorRGBA32 color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { ColorRGBA32Field<TransferFunction>{color}.Transfer(transfer); }
};

// One object reference field or element: the instance ID it resolves to
// (0 for none). Stored as a reference of any type name.
struct ManagedPPtrRef
{
    SInt32 instanceID = 0;
    static const char* GetTypeString() { return "PPtr<$>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtrData(instanceID); }
};

// Reads the stored array of the current field node (its "Array" child) into
// `values`, sized to the stored count; false, with `values` unchanged, when
// the node holds no array.
template<class Native>
bool SafeReadStoredArray(SafeReadTransfer& transfer, std::vector<Native>& values)
{
    if constexpr (SerializeTraits<Native>::kIsBasicType || std::is_same_v<Native, std::string>)
    {
        transfer.TransferSTLStyleArray(values);
        return true;
    }
    else
    {
        SInt32 size = static_cast<SInt32>(values.size());
        if (!transfer.BeginArrayTransfer("Array", "Array", size))
            return false;
        if (!transfer.ArrayCountFits(size))
            size = 0;
        values.resize(size);
        for (Native& value : values)
        {
            if (transfer.BeginTransfer("data", SerializeTraits<Native>::GetTypeString(), nullptr, true) == kFieldNotFound)
                break;
            SerializeTraits<Native>::Transfer(value, transfer);
            transfer.EndTransfer();
        }
        transfer.EndArrayTransfer();
        return true;
    }
}

// Reads the stored array of nested class or struct elements of the current
// field node into `ref`: a new array of the element class replaces it when
// the stored count differs (its elements are dropped); then the element
// class's commands [first, last) run on each element inside its stored node
// (a null class element gets a new object first).
void SafeReadStoredClassArray(SafeReadTransfer& transfer, ScriptingArrayRef& ref, ScriptingClassPtr elementClass,
                              const char* elementClassName, const SerializationCommand* first, const SerializationCommand* last,
                              const SerializationExecutionContext& context);
