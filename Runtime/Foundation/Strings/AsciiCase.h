#pragma once
// ASCII-only lower-casing: 'A'..'Z' become 'a'..'z'; every other byte,
// UTF-8 sequences included, is copied as it is. Pure.
#include <string>
#include <string_view>

std::string ToLower(std::string_view text);
