using System.Runtime.CompilerServices;

// The effects' case tables stand in for the device's support answers.
[assembly: InternalsVisibleTo("KyvexImageEffectsTests")]
