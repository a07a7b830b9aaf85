using System.Runtime.CompilerServices;

// The app's case tables read the client's state.
[assembly: InternalsVisibleTo("KyvexAppTests")]
