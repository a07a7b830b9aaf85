using System.Runtime.CompilerServices;

// The analytics case tables make the client's instance for a platform of theirs.
[assembly: InternalsVisibleTo("KyvexAnalyticsTests")]
