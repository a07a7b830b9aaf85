using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // A sound source on a game object: the clip it plays, and playing,
    // pausing, resuming and stopping it. Main thread only; a destroyed source
    // raises NullReferenceException.
    public sealed class AudioSource : Behaviour
    {
        // Null allowed: nothing to play.
        public extern AudioClip clip { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void Play() { Play(0); }

        // A non-zero delay starts that many samples (at 44,100 a second) later;
        // the engine warns that the argument is deprecated.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(ulong delay);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();

        public void Pause() { INTERNAL_CALL_Pause(this); }
        public void UnPause() { INTERNAL_CALL_UnPause(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Pause(AudioSource self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_UnPause(AudioSource self);

        // Once, over what the source plays; a null or destroyed clip plays nothing.
        public void PlayOneShot(AudioClip clip) { PlayOneShot(clip, 1.0f); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, float volumeScale);
    }
}
