#pragma once
// AudioCustomFilter: the native side of a script behaviour that filters
// audio (OnAudioFilterRead). Its unit carries the filter as user data; the
// audio source that plays through the unit and the listener that uses it
// mark themselves here, so that one script filter serves only one of them,
// and the audio manager keeps the unit's bypass state across a restart of
// the sound system.
//
// This is the part the sources, the listener and the manager read; the
// unit and the script call are made by the script-filter support.
// Threading: main thread.

class AudioListener;
class AudioSource;

class AudioCustomFilter
{
public:
    virtual ~AudioCustomFilter() = default;

    AudioSource* owningSource = nullptr;       // set and cleared by the source
    AudioListener* owningListener = nullptr;   // set by the listener
    bool m_SavedBypassState = false;
};
