using System;
using System.Runtime.InteropServices;

namespace KyvexApp
{
    // The native player's statuses, as its status and update calls give them.
    public enum MediaState
    {
        ReachedEnd = 0,
        Paused = 1,
        Stopped = 2,
        Playing = 3,
        Ready = 4,
        NotReady = 5,
        Error = 6,
        PlayingFullscreen = 7,
    }

    // Where the native player may play a movie.
    public enum MediaType
    {
        OnTexture = 0,
        Fullscreen = 1,
        OnTextureAndFullscreen = 2,
    }

    // The script side of one native video player (the player process's
    // VideoHelper* entry points): each call forwards to the entry of the same
    // role with the player's handle; with no player (handle zero) they answer
    // the entries' neutral values. Main thread only, except UpdateVideoData,
    // which must run where the GL context is current.
    public class VideoPlayerBinding
    {
        const string Library = "__Internal";

        public string filename;
        public IntPtr handle = IntPtr.Zero;

        public VideoPlayerBinding(string filename)
        {
            this.filename = filename;
        }

        public bool Init()
        {
            handle = VideoHelperInit();
            return handle != IntPtr.Zero;
        }

        public bool Deinit()
        {
            bool done = VideoHelperDeinit(handle);
            handle = IntPtr.Zero;
            return done;
        }

        public bool Load(string filename, MediaType mediaType, bool playOnTextureImmediately, float seekPosition)
        {
            this.filename = filename;
            return VideoHelperLoad(handle, filename, (int)mediaType, playOnTextureImmediately, seekPosition);
        }

        public bool Unload() { return VideoHelperUnload(handle); }
        public bool IsPlayableOnTexture() { return VideoHelperIsPlayableOnTexture(handle); }
        public bool IsPlayableFullscreen() { return VideoHelperIsPlayableFullscreen(handle); }
        public bool SetVideoTextureID(int id) { return VideoHelperSetVideoTextureID(handle, id); }
        public MediaState GetStatus() { return (MediaState)VideoHelperGetStatus(handle); }
        public int GetVideoWidth() { return VideoHelperGetVideoWidth(handle); }
        public int GetVideoHeight() { return VideoHelperGetVideoHeight(handle); }
        public float GetLength() { return VideoHelperGetLength(handle); }
        public bool Play(bool fullScreen, float seekPosition) { return VideoHelperPlay(handle, fullScreen, seekPosition); }
        public bool Pause() { return VideoHelperPause(handle); }
        public bool Stop() { return VideoHelperStop(handle); }
        public MediaState UpdateVideoData() { return (MediaState)VideoHelperUpdateVideoData(handle); }
        public bool SeekTo(float seconds) { return VideoHelperSeekTo(handle, seconds); }
        public float GetCurrentPosition() { return VideoHelperGetCurrentPosition(handle); }
        public bool SetVolume(float volume) { return VideoHelperSetVolume(handle, volume); }
        public int GetCurrentBufferingPercentage() { return VideoHelperGetBufferingPercentage(handle); }
        public void OnPause() { VideoHelperOnPause(handle); }

        [DllImport(Library)] static extern IntPtr VideoHelperInit();
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperDeinit(IntPtr handle);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)]
        static extern bool VideoHelperLoad(IntPtr handle, string path, int mediaType,
                                           [MarshalAs(UnmanagedType.I1)] bool playImmediately, float seekPosition);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperUnload(IntPtr handle);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperIsPlayableOnTexture(IntPtr handle);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperIsPlayableFullscreen(IntPtr handle);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperSetVideoTextureID(IntPtr handle, int id);
        [DllImport(Library)] static extern int VideoHelperGetStatus(IntPtr handle);
        [DllImport(Library)] static extern int VideoHelperGetVideoWidth(IntPtr handle);
        [DllImport(Library)] static extern int VideoHelperGetVideoHeight(IntPtr handle);
        [DllImport(Library)] static extern float VideoHelperGetLength(IntPtr handle);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)]
        static extern bool VideoHelperPlay(IntPtr handle, [MarshalAs(UnmanagedType.I1)] bool fullScreen, float seekPosition);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperPause(IntPtr handle);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperStop(IntPtr handle);
        [DllImport(Library)] static extern int VideoHelperUpdateVideoData(IntPtr handle);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperSeekTo(IntPtr handle, float seconds);
        [DllImport(Library)] static extern float VideoHelperGetCurrentPosition(IntPtr handle);
        [DllImport(Library)] [return: MarshalAs(UnmanagedType.I1)] static extern bool VideoHelperSetVolume(IntPtr handle, float volume);
        [DllImport(Library)] static extern int VideoHelperGetBufferingPercentage(IntPtr handle);
        [DllImport(Library)] static extern void VideoHelperOnPause(IntPtr handle);
    }
}
