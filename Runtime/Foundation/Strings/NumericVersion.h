#pragma once
// The numeric form of an engine version text such as "5.2.1f1": major, minor
// and patch separated by points, then a release letter and a build number.
// Numbers compare as the versions do, so callers test "built before 2.6.1f3"
// with one integer comparison. Thread-safe (pure).
//
// Layout (most significant first): major (7 bits), minor (6 bits), patch
// (6 bits), release kind (4 bits: a alpha 1, b beta 2, r release candidate 3,
// f final 4, p patch release 5, anything else 0), build (9 bits). A part
// larger than its field is clamped to the field's largest value. The result
// is never negative; an empty text gives 0.

#include <string_view>

int GetNumericVersion(std::string_view version);
