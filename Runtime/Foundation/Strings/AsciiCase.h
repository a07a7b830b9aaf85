#pragma once
// ASCII-only case changes: 'A'..'Z' and 'a'..'z' change case; every other
// byte, UTF-8 sequences included, is copied as it is. Pure.
#include <string>
#include <string_view>

std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
