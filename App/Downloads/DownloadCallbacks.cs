using System;

namespace KyvexApp
{
    // The app's callbacks of a file download: progress in whole percent,
    // completion, and the failure's exception.
    public delegate void ProgressCallback(int percent);
    public delegate void DoneCallback();
    public delegate void ErrorCallback(Exception error);

    // The app's no-argument action (dialog buttons, UI events).
    public delegate void AppAction();

    // A download that the server or the app refused, or that ended early.
    public class DownloadException : Exception
    {
        public DownloadException(string message) : base(message) {}
    }
}
