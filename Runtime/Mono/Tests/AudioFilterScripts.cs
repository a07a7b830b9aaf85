using System;
using System.Threading;
using KyvexEngine;

namespace KyvexTests
{
    // Halves every sample of each block it is given, and notes the blocks.
    public class HalvingAudioFilter : MonoBehaviour
    {
        public static int Blocks;
        public static int LastChannels;
        public static int LastLength;
        public static int LastThread;

        void OnAudioFilterRead(float[] data, int channels)
        {
            Blocks++;
            LastThread = Thread.CurrentThread.ManagedThreadId;
            LastChannels = channels;
            LastLength = data.Length;
            for (int i = 0; i < data.Length; i++)
                data[i] *= 0.5F;
        }
    }

    // Silences its block, then throws: the block must play as it came.
    public class ThrowingAudioFilter : MonoBehaviour
    {
        public static int Blocks;

        void OnAudioFilterRead(float[] data, int channels)
        {
            Blocks++;
            for (int i = 0; i < data.Length; i++)
                data[i] = 0;
            throw new InvalidOperationException("the filter failed");
        }
    }

    public static class AudioFilterCounts
    {
        public static int Halved() { return HalvingAudioFilter.Blocks; }
        public static int HalvedChannels() { return HalvingAudioFilter.LastChannels; }
        public static int HalvedLength() { return HalvingAudioFilter.LastLength; }
        public static int HalvedOnThread() { return HalvingAudioFilter.LastThread; }
        public static int ThisThread() { return Thread.CurrentThread.ManagedThreadId; }
        public static int Thrown() { return ThrowingAudioFilter.Blocks; }
        public static void Clear() { HalvingAudioFilter.Blocks = 0; ThrowingAudioFilter.Blocks = 0; }
    }
}
