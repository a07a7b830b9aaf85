using System;
using KyvexEngine;

namespace KyvexApp
{
    // One record of a bar chart: its three values and its picture.
    [Serializable]
    public class ChartRecord
    {
        public float A;
        public float B;
        public float C;
        public Sprite Picture;
    }
}
