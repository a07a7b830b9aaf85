using System.Runtime.CompilerServices;

// The app's case tables play the page's part (messages, close requests).
[assembly: InternalsVisibleTo("KyvexAppTests")]
