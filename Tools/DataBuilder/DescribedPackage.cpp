/*
 * Carries a procedural-texture package from description text to bytes in a field. ParsePackageLine
 * adds to the package one line at a time, with inputs and outputs going to the prototype begun
 * last. WriteDescribedPackage then turns the whole into bytes, and ExpandPackageValues puts the
 * bytes of a declared package into a later field line. The line parsers check only the form of
 * their own line; rules that span lines, such as unique UIDs and bindings to existing inputs, are
 * left to the kit's reader in WriteDescribedPackage.
 */
#include "Tools/DataBuilder/DescribedPackage.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "Kits/Procedural/Procedural.h"
#include "Tools/DataBuilder/DescribedValues.h"

namespace
{
using namespace ProceduralPackage;

struct Named
{
    const char* name;
    uint32_t value;
};

const Named kInputTypes[] = {
    {"float", Substance_IType_Float},      {"float2", Substance_IType_Float2},   {"float3", Substance_IType_Float3},
    {"float4", Substance_IType_Float4},    {"int", Substance_IType_Integer},     {"int2", Substance_IType_Integer2},
    {"int3", Substance_IType_Integer3},    {"int4", Substance_IType_Integer4},   {"image", Substance_IType_Image},
};

const Named kGenerators[] = {
    {"solid", uint32_t(Generator::Solid)},     {"gradient", uint32_t(Generator::LinearGradient)},
    {"checker", uint32_t(Generator::Checker)}, {"noise", uint32_t(Generator::ValueNoise)},
    {"image", uint32_t(Generator::Image)},
};

// Matches the whole keyword, case included, and leaves `value` alone when there is no match.
template <size_t N>
bool Lookup(const Named (&table)[N], const std::string& name, uint32_t& value)
{
    for (const Named& entry : table)
        if (name == entry.name)
        {
            value = entry.value;
            return true;
        }
    return false;
}

bool ParseUid(const std::string& text, uint32_t& uid)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // Base 0 accepts "16" and "0x10" alike, and reads "010" as octal 8. The minus sign needs its
    // own test because strtoull negates instead of failing: "-18446744073709551615" would come
    // back as 1. errno is cleared beforehand because strtoull sets it only on overflow.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || parsed == 0 || parsed > 0xFFFFFFFFull)
        return false;
    uid = uint32_t(parsed);
    return true;
}

// Defaults after the name: up to four numbers, floats or ints after the type.
bool ParseDefaults(const std::vector<std::string>& tokens, Input& input)
{
    // Relies on the enum's order: the float types lie at or below Substance_IType_Float4, the int
    // and image types above it.
    const bool floats = input.type <= Substance_IType_Float4;
    // The first four tokens are keyword, UID, type and name, so 8 tokens mean four defaults. The
    // cap is the same for every numeric type.
    if (tokens.size() > 8 || (input.type == Substance_IType_Image && tokens.size() > 4))
        return false;
    for (size_t i = 4; i < tokens.size(); ++i)
    {
        float f = 0;
        int32_t n = 0;
        if (floats ? !ParseValue(tokens[i], f) : !ParseValue(tokens[i], n))
            return false;
        // The value is kept as raw 32-bit patterns: a float by its bits, an int by its two's
        // complement, so -1 is stored as 0xFFFFFFFF.
        input.defaultValue.bits[i - 4] = floats ? Value::Floats(f).bits[0] : uint32_t(n);
    }
    return true;
}

// "@<uid>" binds an input; "a,b,c,d" (one to four numbers) is a constant.
bool ParseParameter(const std::string& text, Parameter& parameter)
{
    if (!text.empty() && text[0] == '@')
        return ParseUid(text.substr(1), parameter.inputUid);
    std::istringstream parts(text);
    std::string part;
    int count = 0;
    // The count is tested before it is used as an index, so the fifth number of "1,2,3,4,5" is
    // refused without being written past the array. "1,2" sets the first two constants and leaves
    // the others at their initial values.
    while (std::getline(parts, part, ','))
        if (count == 4 || !ParseValue(part, parameter.constant[count++]))
            return false;
    return count > 0;
}

bool ParseInput(const std::vector<std::string>& tokens, Prototype& prototype, std::string& error)
{
    Input input;
    if (tokens.size() < 4 || !ParseUid(tokens[1], input.uid) || !Lookup(kInputTypes, tokens[2], input.type))
    {
        error = "input needs: UID (1..2^32-1), a type (float, float2, float3, float4, int, int2, int3, int4, image), "
                "a name, then up to four default values";
        return false;
    }
    input.name = tokens[3];
    if (!ParseDefaults(tokens, input))
    {
        error = "input '" + input.name + "': defaults are up to four numbers of its type (none for an image)";
        return false;
    }
    // Added only when the whole line is good, so a refused line leaves the prototype unchanged.
    prototype.inputs.push_back(input);
    return true;
}

bool ParseOutput(const std::vector<std::string>& tokens, Prototype& prototype, std::string& error)
{
    Output output;
    uint32_t generator = 0;
    // At most 7 tokens, four fixed and three parameters, which keeps the index i - 4 below within
    // 0 to 2. The name comes before the generator here, whereas an input has its type before its
    // name.
    if (tokens.size() < 4 || tokens.size() > 7 || !ParseUid(tokens[1], output.uid) ||
        !Lookup(kGenerators, tokens[3], generator))
    {
        error = "output needs: UID (1..2^32-1), a name, a generator (solid, gradient, checker, noise, image), "
                "then up to three parameters";
        return false;
    }
    output.name = tokens[2];
    output.generator = Generator(generator);
    for (size_t i = 4; i < tokens.size(); ++i)
        if (!ParseParameter(tokens[i], output.parameters[i - 4]))
        {
            error = "output '" + output.name + "': parameter '" + tokens[i] +
                    "' is neither @<input UID> nor one to four comma-separated numbers";
            return false;
        }
    prototype.outputs.push_back(output);
    return true;
}
} // namespace

bool ParsePackageLine(const std::vector<std::string>& tokens, Package& package, std::string& error)
{
    const std::string& keyword = tokens[0];
    if (keyword == "prototype")
    {
        if (tokens.size() != 2)
        {
            error = "prototype needs: a name";
            return false;
        }
        package.prototypes.push_back(Prototype{tokens[1], {}, {}});
        return true;
    }
    if (keyword != "input" && keyword != "output")
    {
        error = "unknown package line '" + keyword + "' (prototype, input, output or end)";
        return false;
    }
    // back() on an empty list is undefined, so an input or output needs a prototype line ahead of
    // it.
    if (package.prototypes.empty())
    {
        error = "'" + keyword + "' before any prototype line";
        return false;
    }
    return keyword == "input" ? ParseInput(tokens, package.prototypes.back(), error)
                              : ParseOutput(tokens, package.prototypes.back(), error);
}

bool WriteDescribedPackage(const Package& package, std::vector<uint8_t>& bytes, std::string& error)
{
    // Validates by writing the package and reading it back, so the kit's own rules decide. `bytes`
    // is filled even when the result is false.
    bytes = WritePackage(package);
    Package check;
    if (ReadPackage(bytes.data(), bytes.size(), check))
        return true;
    error = "the package is not valid: UIDs must be unique in it, parameters bound to inputs of their prototype, "
            "image inputs bound only as an image output's first parameter, and \"$outputsize\", \"$randomseed\", "
            "\"$time\" of types int2, int, float";
    return false;
}

bool ExpandPackageValues(Tokens& tokens, const std::map<std::string, std::vector<UInt8>>& packages,
                         std::string& error)
{
    // A quoted "package" is an ordinary value and not the keyword, so such a line passes through
    // unchanged.
    if (tokens.size() < 4 || tokens[0] != "UInt8[]" || tokens[2] != "package" || tokens.quoted[2])
        return true;
    const auto found = packages.find(tokens[3]);
    if (found == packages.end())
    {
        error = "package '" + tokens[3] + "' is not declared before this line";
        return false;
    }
    // With bytes 7 and 255, `UInt8[] m_PackageData package wood flags 1` becomes `UInt8[]
    // m_PackageData 7 255 flags 1`. text and quoted are parallel lists and must grow together.
    Tokens expanded;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (i == 2)
            for (UInt8 byte : found->second)
            {
                expanded.text.push_back(std::to_string(byte));
                expanded.quoted.push_back(false);
            }
        if (i == 2 || i == 3)
            continue;
        expanded.text.push_back(tokens[i]);
        expanded.quoted.push_back(tokens.quoted[i]);
    }
    tokens = std::move(expanded);
    return true;
}
