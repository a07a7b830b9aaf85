#pragma once
// The description file of a data set ("<name>.xml"): which targets it holds,
// with each target's name and physical size. Our own small XML form:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <TargetSet version="1">
//     <Target name="page1" width="0.21" height="0.297"/>
//   </TargetSet>
//
// Comments and the XML declaration are allowed; any other element, a missing
// or malformed attribute, a duplicate name or a non-positive size is an error.
// Plain functions, no shared state: safe on any thread.

#include <string>
#include <vector>

namespace tracking
{
struct TargetDescription
{
    std::string name;    // unique within the data set, 1..255 bytes
    float width = 0;     // physical width, > 0 (metres by convention)
    float height = 0;    // physical height, > 0, same unit as width
};

// Parses description text. On failure returns false and sets *error.
bool ParseDataSetDescription(const std::string& text, std::vector<TargetDescription>* targets, std::string* error);

// Writes description text that ParseDataSetDescription reads back.
std::string FormatDataSetDescription(const std::vector<TargetDescription>& targets);
}  // namespace tracking
