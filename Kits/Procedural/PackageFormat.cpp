/*
 * Turns a package model into bytes and back, and decides which packages the reader lets through.
 * WritePackage and ReadPackage walk the same nested order, each prototype's inputs and then its
 * outputs, so a change to one loop needs the same change in the other. The writer checks nothing.
 * The reader parses everything first and then runs IsValid over the result, because UID uniqueness
 * can be judged only across the whole package.
 */
#include "Kits/Procedural/PackageFormat.h"

#include <cstring>
#include <set>

#include "Kits/Procedural/ByteStream.h"
#include "Kits/Procedural/Procedural.h"

namespace ProceduralPackage
{
namespace
{
constexpr uint32_t kVersion = 1;

// Accepts 0 to 5 and 8 to 10, so 6 and 7 are refused. The type is unsigned and needs no lower
// bound.
bool IsKnownInputType(uint32_t type)
{
    return type <= Substance_IType_Image || (type >= Substance_IType_Integer2 && type <= Substance_IType_Integer4);
}

bool HasSpecialType(const Input& input)
{
    if (input.name == "$outputsize")
        return input.type == Substance_IType_Integer2;
    if (input.name == "$randomseed")
        return input.type == Substance_IType_Integer;
    if (input.name == "$time")
        return input.type == Substance_IType_Float;
    return true;
}

const Input* FindInput(const Prototype& prototype, uint32_t uid)
{
    for (const Input& input : prototype.inputs)
        if (input.uid == uid)
            return &input;
    return nullptr;
}

// A bound parameter must name an image input exactly when it is p0 of an Image generator. The two
// booleans have to agree: a Solid whose p1 names an image input fails, and so does an Image whose
// p0 names a float input.
bool IsValidOutput(const Prototype& prototype, const Output& output)
{
    if (output.generator < Generator::Solid || output.generator > Generator::Image)
        return false;
    for (int p = 0; p < 3; ++p)
    {
        const uint32_t uid = output.parameters[p].inputUid;
        const bool wantsImage = output.generator == Generator::Image && p == 0;
        if (uid == 0)
        {
            if (wantsImage)
                return false;
            continue;
        }
        // Only this prototype's inputs are searched, so a UID that belongs to another prototype of
        // the package fails here.
        const Input* input = FindInput(prototype, uid);
        if (!input || (input->type == Substance_IType_Image) != wantsImage)
            return false;
    }
    return true;
}

bool IsValid(const Package& package)
{
    std::set<uint32_t> uids;
    // One set spans the inputs and outputs of all prototypes, so an output cannot reuse an input's
    // UID either. insert().second is false for a repeat.
    auto claim = [&](uint32_t uid) { return uid != 0 && uids.insert(uid).second; };
    for (const Prototype& prototype : package.prototypes)
    {
        for (const Input& input : prototype.inputs)
            if (!claim(input.uid) || !IsKnownInputType(input.type) || !HasSpecialType(input))
                return false;
        for (const Output& output : prototype.outputs)
            if (!claim(output.uid) || !IsValidOutput(prototype, output))
                return false;
    }
    return true;
}

// Smallest encodings, to bound counts by the bytes left.
constexpr size_t kMinPrototypeBytes = 12;
constexpr size_t kMinInputBytes = 28;
// UID, name length and generator take 12 bytes and each parameter 20 (input UID and four floats),
// so an output with an empty name takes 72.
constexpr size_t kMinOutputBytes = 12 + 3 * 20;
} // namespace

Value Value::Floats(float x, float y, float z, float w)
{
    Value value;
    const float floats[4] = {x, y, z, w};
    std::memcpy(value.bits, floats, sizeof(floats));
    return value;
}

Value Value::Ints(int32_t x, int32_t y, int32_t z, int32_t w)
{
    Value value;
    const int32_t ints[4] = {x, y, z, w};
    std::memcpy(value.bits, ints, sizeof(ints));
    return value;
}

float Value::Float(int i) const
{
    float value;
    std::memcpy(&value, &bits[i], 4);
    return value;
}

int32_t Value::Int(int i) const
{
    // Reinterprets the word without converting it: Floats(1.0f) read through Int(0) gives
    // 1065353216, not 1.
    return int32_t(bits[i]);
}

Parameter Constant(float x, float y, float z, float w)
{
    Parameter parameter;
    parameter.constant[0] = x;
    parameter.constant[1] = y;
    parameter.constant[2] = z;
    parameter.constant[3] = w;
    return parameter;
}

Parameter Bound(uint32_t inputUid)
{
    // The constant stays at zero, and UID 0 means unbound, so Bound(0) is the same as a constant
    // of four zeros.
    Parameter parameter;
    parameter.inputUid = inputUid;
    return parameter;
}

std::vector<uint8_t> WritePackage(const Package& package)
{
    ByteWriter out;
    out.Bytes("KYPK", 4);
    out.U32(kVersion);
    out.U32(uint32_t(package.prototypes.size()));
    for (const Prototype& prototype : package.prototypes)
    {
        out.Text(prototype.name);
        out.U32(uint32_t(prototype.inputs.size()));
        for (const Input& input : prototype.inputs)
        {
            out.U32(input.uid);
            out.U32(input.type);
            out.Text(input.name);
            for (uint32_t word : input.defaultValue.bits)
                out.U32(word);
        }
        out.U32(uint32_t(prototype.outputs.size()));
        for (const Output& output : prototype.outputs)
        {
            out.U32(output.uid);
            out.Text(output.name);
            out.U32(uint32_t(output.generator));
            for (const Parameter& parameter : output.parameters)
            {
                out.U32(parameter.inputUid);
                for (float component : parameter.constant)
                    out.F32(component);
            }
        }
    }
    return std::move(out.Result());
}

bool ReadPackage(const void* bytes, size_t size, Package& package)
{
    if (!bytes)
        return false;
    ByteReader in(bytes, size);
    if (!in.Magic("KYPK") || in.U32() != kVersion)
        return false;
    Package read;
    read.prototypes.resize(in.Count(kMinPrototypeBytes));
    for (Prototype& prototype : read.prototypes)
    {
        prototype.name = in.Text();
        prototype.inputs.resize(in.Count(kMinInputBytes));
        for (Input& input : prototype.inputs)
        {
            input.uid = in.U32();
            input.type = in.U32();
            input.name = in.Text();
            for (uint32_t& word : input.defaultValue.bits)
                word = in.U32();
        }
        prototype.outputs.resize(in.Count(kMinOutputBytes));
        for (Output& output : prototype.outputs)
        {
            output.uid = in.U32();
            output.name = in.Text();
            // The enum has a fixed uint32_t base, so it can hold any number read; IsValidOutput
            // later refuses those outside 1 to 5.
            output.generator = Generator(in.U32());
            for (Parameter& parameter : output.parameters)
            {
                parameter.inputUid = in.U32();
                for (float& component : parameter.constant)
                    component = in.F32();
            }
        }
    }
    // Bytes left over after the last prototype fail the read too. The caller's package is assigned
    // only past this test, so a failed read leaves its old content in place.
    if (!in.Ok() || !in.AtEnd() || !IsValid(read))
        return false;
    package = std::move(read);
    return true;
}
} // namespace ProceduralPackage
