using System;
using System.Collections.Generic;

namespace KyvexApp
{
    // One entry of a data record, by option key: a value and four counts.
    [Serializable]
    public class DataEntry
    {
        public string Key;
        public float Value;
        public int First;
        public int Second;
        public int Third;
        public int Fourth;
    }

    // A record of the data explorer: its caption number and its entries.
    [Serializable]
    public class DataRecord
    {
        public int Label;
        public List<DataEntry> Entries = new List<DataEntry>();
    }
}
