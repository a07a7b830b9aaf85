// The converter table of the safe reader: a stored basic value read as another
// basic type. Signed stored values are sign-extended, unsigned ones and "bool"
// zero-extended; narrower destinations keep the low-order bytes; a "bool"
// destination gets 1 for any non-zero value.
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

#include <cstring>
#include <map>
#include <type_traits>
#include <string>
#include <utility>

namespace
{
typedef std::map<std::pair<std::string, std::string>, ConversionFunction*> ConverterMap;

ConverterMap& Converters()
{
    static ConverterMap converters;
    return converters;
}

template<class To, class From>
To ConvertValue(From value)
{
    if constexpr (std::is_same<To, bool>::value)
        return value != 0;
    else
        return static_cast<To>(value);
}

template<class From, class To>
bool Convert(void* data, SafeReadTransfer& transfer)
{
    From stored;
    transfer.ReadStoredValue(transfer.CurrentPosition(), stored);
    To converted = ConvertValue<To>(stored);
    std::memcpy(data, &converted, sizeof(To));
    return true;
}

template<class From, class To>
void Add(const char* storedType, const char* requestedType)
{
    Converters()[{storedType, requestedType}] = &Convert<From, To>;
}

// Pairs with equal names are registered too (the table holds 75) but are
// never looked up: equal types are read directly.
template<class From>
void AddIntegerTargets(const char* storedType)
{
    Add<From, UInt64>(storedType, "UInt64");
    Add<From, SInt64>(storedType, "SInt64");
    Add<From, SInt32>(storedType, "int");
    Add<From, UInt32>(storedType, "unsigned int");
    Add<From, UInt16>(storedType, "UInt16");
    Add<From, SInt16>(storedType, "SInt16");
    Add<From, UInt8>(storedType, "UInt8");
    Add<From, SInt8>(storedType, "SInt8");
    Add<From, bool>(storedType, "bool");
}
}

void RegisterBasicTypeConverters()
{
    Add<float, double>("float", "double");
    Add<double, float>("double", "float");
    Add<SInt32, float>("int", "float");
    AddIntegerTargets<UInt64>("UInt64");
    AddIntegerTargets<SInt32>("int");
    AddIntegerTargets<UInt32>("unsigned int");
    AddIntegerTargets<UInt16>("UInt16");
    AddIntegerTargets<SInt16>("SInt16");
    AddIntegerTargets<UInt8>("UInt8");
    AddIntegerTargets<SInt8>("SInt8");
    AddIntegerTargets<UInt8>("bool"); // a stored bool is one byte, zero-extended
}

void ClearBasicTypeConverters() { Converters().clear(); }
size_t BasicTypeConverterCount() { return Converters().size(); }

ConversionFunction* FindBasicTypeConverter(const char* storedType, const char* requestedType)
{
    const ConverterMap& converters = Converters();
    auto found = converters.find({storedType, requestedType});
    return found == converters.end() ? nullptr : found->second;
}
