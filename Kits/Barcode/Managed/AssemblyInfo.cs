using System.Runtime.CompilerServices;

// The app's case tables stand in for the kit's decoder.
[assembly: InternalsVisibleTo("KyvexAppTests")]
