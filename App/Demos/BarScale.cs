using System;
using System.Collections.Generic;
using System.Linq;

namespace KyvexApp
{
    // Maps a value onto a bar height between the minimum and maximum heights
    // over a set of values: from the smallest value up, or (inverted) from
    // the largest. A set whose values are all equal gives every bar the
    // minimum height.
    public struct BarScale
    {
        public float Offset;
        public float Scale;

        public static BarScale Over(IEnumerable<float> values, float minHeight, float maxHeight, bool inverted)
        {
            float[] all = values.ToArray();
            float low = all.Min(), high = all.Max();
            float offset = inverted ? high : low;
            float span = (inverted ? low : high) - offset;
            return new BarScale { Offset = offset, Scale = span == 0 ? 0 : (maxHeight - minHeight) / span };
        }

        public float Height(float value, float minHeight) { return minHeight + Scale * (value - Offset); }
    }
}
