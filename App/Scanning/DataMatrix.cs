namespace KyvexApp
{
    // A DataMatrix code the scanner read: its decoded text.
    public sealed class DataMatrix
    {
        public string Text { get; private set; }

        public DataMatrix(string text) { Text = text; }
    }

    public delegate void DataMatrixHandler(DataMatrix code);
}
