using System.Runtime.CompilerServices;

// The app's case tables count the kit's native views.
[assembly: InternalsVisibleTo("KyvexAppTests")]
