#pragma once
// Turns a 32-bit triangle list into a single triangle strip with the strip
// builder. Stateless; any thread.

#include <cstdint>
#include <vector>

// Fails (with `strip` emptied) for fewer than 3 indices, when the builder
// fails, or when the triangles do not make exactly one strip. On success
// `strip` holds the strip with a capacity of exactly its length.
bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& strip);
