#pragma once
// SoundUserDataGeneric: the record the sound layer attaches as user data to
// every kit object it owns (sounds and channels), so that a kit callback can
// find the engine object. It carries a type tag: the CRC-32 of the owning
// type's text, computed once per type. A callback takes the object as a T
// only when the tag is T's.
//
// The type texts are fixed strings (they are part of what the tags are made
// from), one per owning type, given by GetUserDataString's specialisations.
//
// Threading: tags are computed once, thread-safely; records are written on
// the main thread.

#include <cstdint>

struct SoundUserDataGeneric
{
    uint32_t typeTag = 0;
    void* object = nullptr;
    const char* typeText = nullptr;

    template<class T>
    static const char* GetUserDataString();

    template<class T>
    static uint32_t GetTypeTag()
    {
        static const uint32_t tag = TagOfText(GetUserDataString<T>());
        return tag;
    }

    template<class T>
    void Set(T* owner)
    {
        typeTag = GetTypeTag<T>();
        object = owner;
        typeText = GetUserDataString<T>();
    }

    // The object as a T, or null when the record is another type's.
    template<class T>
    T* Get() const
    {
        return typeTag == GetTypeTag<T>() ? static_cast<T*>(object) : nullptr;
    }

    static uint32_t TagOfText(const char* text);
};
