#pragma once
// AudioClip: the audio asset sources play. A clip loaded from a serialized
// file keeps its sample data in a resource file beside it (a sample bank,
// m_Resource) and opens its sound when it awakes, or on demand; a clip made
// from a download (CreateAudioClipFromWWW, AudioClipDownload.h) has a stream
// record instead and reads the download's received bytes through the
// download file callbacks, playing while bytes still arrive when it
// streams.
//
// Stored form, in order: the name, m_LoadType, m_Channels, m_Frequency,
// m_BitsPerSample, m_Length, m_IsTrackerFormat, align, m_SubsoundIndex,
// m_PreloadAudioData, m_LoadInBackground, m_Legacy3D, align, m_Resource
// ("StreamedResource"), m_CompressionFormat.
//
// Ownership: a download clip holds one reference on its download from
// attaching it until its clean-up, which releases the sound first.
// Threading: main thread.

#include "Runtime/Audio/SampleClip.h"

class WWW;

class AudioClip : public SampleClip
{
public:
    static constexpr int kClassID = 83;
    static constexpr int kCreated = 0;       // StreamData::created once a sound was made
    static constexpr int kNotCreated = 3;

    // What a download clip knows of its download.
    struct StreamData
    {
        int audioType = 0;          // AudioType: given, or from the URL's extension
        WWW* download = nullptr;    // one reference held
        bool hasSource = false;     // a download was attached
        int created = kNotCreated;
        bool stream = false;        // play while downloading
        bool compressed = false;    // keep the decoded data compressed in memory
    };

    AudioClip(MemLabelIdentifier label, int mode) : SampleClip(label, mode) {}
    ~AudioClip() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Releases the sound, lets go of the download, leaves the modified list.
    void CleanupBeforeDestroy() override;
    // Reopens the sound (unless the mode carries 0x20).
    void AwakeAfterLoad(int mode) override;

    // Releases the sound and opens it again; true when a sound exists afterwards.
    bool ReloadSound();
    // A new handle on the clip's sound: a file clip's own (opened when
    // needed), a download clip's made from its download; empty with audio
    // disabled.
    SoundHandle CreateSound();
    bool IsReadyToPlay();
    void ReleaseSound();

    // Download clips: the record (made by CreateStreamData), then the
    // download attached; false (with an error naming the clip) for a type
    // that cannot be played from a download.
    void CreateStreamData();
    bool InitStream(WWW& download, bool stream, bool compressed, int audioType);
    StreamData* GetStreamData() const { return m_StreamData; }

private:
    void ReleaseDownload();

    StreamData* m_StreamData = nullptr;
};
