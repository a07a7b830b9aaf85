using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Decoders an audio clip may be made with, by the engine's numbers. A
    // download's clip takes its type from the URL's extension when given
    // Unknown; a URL without one (a server's "/sound?id=3") names the type
    // with WWW.GetAudioClip(threeD, stream, type). No download decodes
    // OGGVORBIS on this platform.
    public enum AudioType
    {
        Unknown = 0,
        IT = 10,
        MOD = 12,
        MPEG = 13,  // MP2 and MP3
        OGGVORBIS = 14,
        S3M = 17,
        WAV = 20,
        XM = 21
    }

    // Sound data a source plays: from the project's files or a download.
    // Clips whose samples come from script call back through the two
    // callbacks; nothing here sets them.
    public class AudioClip : Object
    {
        // Fills `data` with the next samples.
        public delegate void PCMReadCallback(float[] data);
        // The playback position moved to `position` (in samples).
        public delegate void PCMSetPositionCallback(int position);

        PCMReadCallback m_PCMReadCallback = null;
        PCMSetPositionCallback m_PCMSetPositionCallback = null;

        // Whether the clip's data is loaded.
        [Obsolete("Use AudioClip.loadState instead to get more detailed information about the loading process.")]
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The engine's calls for clips whose samples come from script.
        void InvokePCMReadCallback(float[] data)
        {
            if (m_PCMReadCallback != null)
                m_PCMReadCallback(data);
        }

        void InvokePCMSetPositionCallback(int position)
        {
            if (m_PCMSetPositionCallback != null)
                m_PCMSetPositionCallback(position);
        }
    }

    // Plays a clip, and one-shot clips over it, on its game object.
    public sealed class AudioSource : Behaviour
    {
        // The clip Play plays (null allowed).
        public extern AudioClip clip { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Starts playing; a delay (samples at 44100 Hz) is deprecated.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play([ParameterDefault("0")] ulong delay);

        public void Play()
        {
            Play(0UL);
        }

        // Stops the clip and the one-shots.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();

        public void Pause()
        {
            INTERNAL_CALL_Pause(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Pause(AudioSource self);

        public void UnPause()
        {
            INTERNAL_CALL_UnPause(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_UnPause(AudioSource self);

        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Plays the clip once over what the source plays, its volume scaled;
        // a null or destroyed clip plays nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, [ParameterDefault("1.0F")] float volumeScale);

        public void PlayOneShot(AudioClip clip)
        {
            PlayOneShot(clip, 1.0F);
        }
    }

    // The audio output's configuration.
    public sealed class AudioSettings
    {
        public delegate void AudioConfigurationChangeHandler(bool deviceWasChanged);

        // Raised after the output configuration changed (or its device).
        public static event AudioConfigurationChangeHandler OnAudioConfigurationChanged;

        // The engine's call, by name. A subscriber's exception reaches the
        // engine, which logs it; the later subscribers are not called.
        internal static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
        {
            if (OnAudioConfigurationChanged != null)
                OnAudioConfigurationChanged(deviceWasChanged);
        }
    }
}
