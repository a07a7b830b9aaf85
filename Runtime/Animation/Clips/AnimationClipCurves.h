#pragma once
// The records an animation clip keeps its animated properties in: curves
// with the transform path (and for floats and object references the
// property, class and script) they drive, the generic binding of a compiled
// curve, and the animation event. Each has its stored form; `cachedHash` is
// the legacy binding's property hash, computed on first use, never stored
// (0 until computed, copied with the record).
//
// Threading: value types; no shared state.
#include <string>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/PPtr.h"


// A curve of a transform property with the path it drives; the records
// below give it its stored type name.
template<class Curve>
struct ClipTransformCurve
{
    std::string path;
    Curve curve;
    SInt32 cachedHash = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
        if (transfer.IsReading())
            cachedHash = 0;
    }
};

// A rotation curve ("QuaternionCurve").
struct ClipQuaternionCurve : ClipTransformCurve<QuaternionCurve>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
};

// A position or scale curve ("Vector3Curve").
struct ClipVector3Curve : ClipTransformCurve<Vector3Curve>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
};

// A float property curve ("FloatCurve"); for class 95 (Animator) the
// attribute is a channel name such as "RootT.x".
struct ClipFloatCurve
{
    std::string path;
    std::string attribute;
    SInt32 classID = 0;
    PPtr<MonoScript> script;
    AnimationCurve curve;
    SInt32 cachedHash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
        if (transfer.IsReading())
            cachedHash = 0;
    }
};

// One key of an object-reference curve ("PPtrKeyframe"): 8 bytes.
struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

// An object-reference property curve ("PPtrCurve"); it has no cached hash.
struct ClipPPtrCurve
{
    std::string path;
    std::string attribute;
    SInt32 classID = 0;
    PPtr<MonoScript> script;
    dynamic_array<PPtrKeyframe> curve{kMemAnimation};

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

// A script call at a clip time ("AnimationEvent"). The senders (the legacy
// state, the animator's state and clip infos) are set only while the event
// is delivered.
struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    SInt32 intParameter = 0;
    SInt32 messageOptions = 0;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
