#pragma once
// The process-wide table through which native plug-ins and engine modules
// exchange interfaces: look one up by its 128-bit identifier, or register
// one. The graphics device registers its plug-in interface here at start-up
// and plug-in loading hands the table to each plug-in's load function.
//
// The registry is created empty by a registered initialiser and freed by
// the matching clean-up; calls after the clean-up are not allowed.
// Threading: main thread only (module start-up and plug-in loading), no lock.
#include <cstdint>

// 128-bit identifier: the first and the last 8 bytes in memory, each read
// as an unsigned 64-bit number. Ordered by the first word, then the second.
struct PluginInterfaceGUID
{
    uint64_t first;
    uint64_t second;
};

struct PluginInterfaces
{
    // The registered pointer, or null for an unknown identifier.
    void* (*GetInterface)(const PluginInterfaceGUID& identifier);
    // Keeps the first registration of an identifier; later ones are dropped.
    void (*RegisterInterface)(const PluginInterfaceGUID& identifier, void* pointer);
};

PluginInterfaces* GetPluginInterfaces();
