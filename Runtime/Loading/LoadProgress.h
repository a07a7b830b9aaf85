#pragma once
// LoadProgress: what a threaded load reports while it runs: a progress value
// written after every step, and callbacks run after each object it reads.
// Owned by the caller of the load; used on the loading thread only.
#include <vector>

class Object;

struct LoadProgress
{
    typedef void (*ObjectCallback)(Object* object, void* userData);
    struct Callback
    {
        ObjectCallback function;
        void* userData;
    };

    float* output = nullptr;  // receives the progress after every step; may be null
    float scale = 1.0f;       // share of the caller's whole operation this load covers
    float total = 0.0f;       // steps expected
    float done = 0.0f;        // steps made, never above total
    std::vector<Callback> callbacks;  // run in order after each object read

    void Step()
    {
        done = done + 1.0f < total ? done + 1.0f : total;
        if (output)
            *output = total == 0.0f ? 1.0f : done * scale / total;
    }
    void ObjectRead(Object* object) const
    {
        for (const Callback& callback : callbacks)
            callback.function(object, callback.userData);
    }
};
