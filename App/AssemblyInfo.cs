using System.Runtime.CompilerServices;

// The app's case tables reach a few internals (the console's line store).
[assembly: InternalsVisibleTo("KyvexAppTests")]
