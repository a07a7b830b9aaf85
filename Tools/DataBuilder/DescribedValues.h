#pragma once
// The data builder's reading of one value of a description line: a number
// in C notation (decimal, 0x hex or 0 octal for integers) or a bool ("true",
// "false", "1", "0"). The whole text must be the value: trailing characters,
// an out-of-range number for T, a minus before an unsigned value or an
// empty text refuse it, and so does a finite number beyond T's range (a
// typo such as 1e39 for a float would read as an infinity); a number that
// rounds to T's largest value is that value (3.4028235e38, the largest
// float as it prints, lies a little above it). "nan" and
// "inf" stay values: they are written on purpose, to see what the engine
// makes of them. Shared by every statement's parser.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

template<class T>
bool ParseValue(const std::string& text, T& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_same<T, bool>::value)
    {
        if (text == "true" || text == "1")
            value = true;
        else if (text == "false" || text == "0")
            value = false;
        else
            return false;
        return true;
    }
    else if constexpr (std::is_floating_point<T>::value)
    {
        double parsed = std::strtod(text.c_str(), &end);
        const T largest = std::numeric_limits<T>::max();
        // Up to half a step past the largest value still rounds to it.
        const double roundsToLargest =
            static_cast<double>(largest) + (static_cast<double>(largest) - std::nextafter(largest, T(0))) / 2;
        if (std::isfinite(parsed) && std::fabs(parsed) >= roundsToLargest)
            return false;
        value = std::isfinite(parsed) ? static_cast<T>(std::clamp<double>(parsed, -largest, largest)) : static_cast<T>(parsed);
    }
    else if constexpr (std::is_signed<T>::value)
    {
        long long parsed = std::strtoll(text.c_str(), &end, 0);
        if (parsed < std::numeric_limits<T>::min() || parsed > std::numeric_limits<T>::max())
            return false;
        value = static_cast<T>(parsed);
    }
    else
    {
        if (text[0] == '-')
            return false;
        unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
        if (parsed > std::numeric_limits<T>::max())
            return false;
        value = static_cast<T>(parsed);
    }
    return errno == 0 && end != nullptr && *end == '\0';
}
