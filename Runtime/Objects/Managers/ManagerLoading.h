#pragma once
// Filling, checking and emptying the manager context: the global managers
// at start-up from the global-managers file ("mainData"), the level
// managers around every scene load. A manager missing from the data is
// created from code with its defaults, named after its class.
// Threading: main thread only.

#include <string>
#include <vector>

class Object;
class ObjectAwakeQueue;

// One object of a stored file, as the persistent manager maps it.
struct StoredObjectEntry
{
    int classID;
    int instanceID;
};

// What the persistent manager offers the manager loading: the objects of a
// file (skipping those the file records as destroyed), each with the
// instance ID it maps to (registering the file when it is new), listed
// under the persistent manager's lock; false when the file cannot be read.
struct ManagerFileServices
{
    bool (*listFileObjects)(const char* path, std::vector<StoredObjectEntry>& out) = nullptr;
    // Raises the stored-object ID counter past the start-up objects.
    void (*separateStoredInstanceIDRange)() = nullptr;
};
void SetManagerFileServices(const ManagerFileServices& services);

// Loads the six managers needed before the rest of start-up (slots 0, 1,
// 10, 6, 11, 18); empty text on success, else the error text.
std::string PreloadGlobalManagers(const char* path);
// Loads, or creates from code, every global manager whose slot bit is set
// in slotMask, then validates them; empty text on success.
std::string PlayerLoadGlobalManagers(const char* path, int slotMask);
// Re-derives the masked slots from the loaded managers; describes missing
// and duplicated global managers (each entry starts with a blank).
std::string ValidateManagers(int slotMask);

// Wakes the managers of the queue's bucket 0 (read with a scene) and refills
// all 25 slots, creating missing managers from code.
void CollectLevelManagers(ObjectAwakeQueue& awakeQueue);
// Instance IDs of the level managers now in the context, in slot order;
// with onlyWithContent, only those whose HasContent answers true.
void CollectLevelManagerIDs(std::vector<int>& outIDs, bool onlyWithContent = false);
void DestroyLevelManagers();
// The first object of the queue's bucket 0, in the order of adding, that is
// or derives from NavMeshSettings; null when none.
Object* FindLoadedNavMeshSettings(ObjectAwakeQueue& awakeQueue);

// Creates a manager of the class from code: reset, awoken with mode 0 and
// named after its class. Null when the class cannot be created.
Object* CreateManagerFromCode(int classID);
