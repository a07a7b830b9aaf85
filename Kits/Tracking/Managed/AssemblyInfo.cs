using System.Runtime.CompilerServices;

// The app's case tables drive the kit's layer from their own frames.
[assembly: InternalsVisibleTo("KyvexAppTests")]
