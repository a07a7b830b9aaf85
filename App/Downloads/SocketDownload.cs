using System;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Net.Sockets;
using System.Text;
using System.Text.RegularExpressions;
using KyvexEngine;

namespace KyvexApp
{
    // One file fetched with a plain HTTP/1.0 GET over its own TCP connection
    // (the URL's port, 80 when it names none). The start message checks the
    // URL and the file name and hands the connect, the request and the reply
    // header to a worker thread (with time-outs), so frames go on meanwhile;
    // then each frame moves at most 256 KiB of the body from the socket to a
    // partial file and reports the percentage, within a total time limit
    // however steadily the bytes come. The reply must be a 2xx with a
    // Content-Length header line. A complete body (checked by Verify when set)
    // replaces the target file and OnDone is called; on any failure the
    // partial file is removed, the target file is left as it was and OnError
    // is called. Either way the download destroys its own game object; a
    // download destroyed otherwise (a scene change) closes its connection and
    // removes its partial file without callbacks.
    //
    // Main thread, but for the worker's part, which touches no engine object.
    public class SocketDownload : MonoBehaviour
    {
        public const int BufferSize = 262144;  // bytes moved per frame at most

        // Defaults of new downloads, in seconds.
        public static float DefaultConnectTimeout = 5.0f;
        public static float DefaultStallTimeout = 10.0f;
        public static float DefaultTotalTimeout = 3600.0f;

        static readonly Regex s_StatusLine = new Regex(AppTexts.StatusLinePattern);
        static readonly Regex s_ContentLength =
            new Regex(AppTexts.ContentLengthPattern, RegexOptions.IgnoreCase | RegexOptions.Multiline);
        static int s_Serial;

        enum Stage { Created, Connecting, Transferring, Ended }

        public string Url;
        public Uri Target;                 // Url parsed once at creation; null when it is not an absolute URL
        public long ContentLength;         // bytes the server announced
        public long Received;              // body bytes written so far
        public int LastRead;               // bytes of the last read
        public int Percent;                // last reported percentage
        public string SubFolder = "";      // under the data folder; "" for the data folder itself
        public ProgressCallback OnProgress;
        public DoneCallback OnDone;
        public ErrorCallback OnError;
        // Seconds to connect, and without a byte (header or body) before the download fails.
        public float ConnectTimeout = DefaultConnectTimeout;
        public float StallTimeout = DefaultStallTimeout;
        // Seconds from the start the whole download may take, however steadily bytes arrive.
        public float TotalTimeout = DefaultTotalTimeout;
        // Checks the complete file before it replaces the target; raises to refuse it.
        public Action<string> Verify;
        // The download may replace the installed catalog database (only the start-up's may).
        public bool ReplacesDatabase;

        NetworkStream Stream;
        FileStream TargetFile;
        Socket Socket;
        Stage m_Stage = Stage.Created;
        string m_TargetPath;
        string m_PartialPath;
        byte[] m_Buffer;
        readonly Stopwatch m_SinceData = new Stopwatch();
        readonly Stopwatch m_SinceStart = new Stopwatch();
        readonly object m_SocketLock = new object();  // Socket, m_Abandoned: the worker and the main thread
        bool m_Abandoned;

        // Until it ends: from its end on (its OnDone or OnError runs then) it is no longer running.
        public bool Running { get { return m_Stage != Stage.Ended; } }

        // The full path of the file the download writes (known from the start message on).
        public string TargetPath { get { return m_TargetPath; } }

        internal void Setup(string url, string subFolder, ProgressCallback onProgress, DoneCallback onDone,
                            ErrorCallback onError)
        {
            Url = url;
            SubFolder = subFolder ?? "";
            OnProgress = onProgress;
            OnDone = onDone;
            OnError = onError;
            Uri.TryCreate(url, UriKind.Absolute, out Target);
        }

        void Start()
        {
            m_SinceStart.Start();
            try
            {
                string authority = Target != null ? Target.Authority : "";
                string request = AppTexts.RequestPrefix + Url.Replace(AppTexts.UrlEscapeFrom, AppTexts.UrlEscapeTo) +
                                 AppTexts.RequestMiddle + authority + AppTexts.RequestEnd;
                DebugConsole.Log(AppTexts.LogDownloadRequest + request);
                CheckUrl();
                string name = CheckedFileName();
                string folder = AppPrefs.DataFolder;
                DebugConsole.Log(AppTexts.LogDownloadTarget + folder + AppTexts.PathSeparator + name);
                if (SubFolder.Length > 0)
                    folder = folder + AppTexts.PathSeparator + SubFolder;
                m_TargetPath = folder + AppTexts.PathSeparator + name;
                m_PartialPath = m_TargetPath + "." + (++s_Serial).ToString(CultureInfo.InvariantCulture) +
                                AppTexts.PartialFileSuffix;
                m_Stage = Stage.Connecting;
                ThreadRunner runner = ThreadRunner.Instance;
                byte[] bytes = Encoding.Default.GetBytes(request);
                string host = Target.Host;
                int port = Target.Port;
                runner.RunAsync(() => Exchange(runner, host, port, bytes));
            }
            catch (Exception e)
            {
                Fail(e);
            }
        }

        // Control characters (a line break would add header lines to the
        // request) and relative URLs are refused before any connection.
        void CheckUrl()
        {
            bool control = false;
            foreach (char c in Url)
                control |= c < ' ' || c == '\x7f';
            if (control || Target == null || Target.Host.Length == 0)
                throw new DownloadException(AppTexts.RefusedUrl + Url);
        }

        // The URL's file name, refused when it names no file of the folder
        // ("", ".", "..", separators, control characters) or would replace
        // the installed catalog database.
        string CheckedFileName()
        {
            string name = AppPrefs.FileNameOfUrl(Url);
            if (name.Length == 0 || name == "." || name == ".." || name.IndexOf('/') >= 0 || name.IndexOf('\\') >= 0)
                throw new DownloadException(AppTexts.RefusedFileName + Url);
            if (SubFolder.Length == 0 && !ReplacesDatabase && name == AppPrefs.GetDatabaseFileName())
                throw new DownloadException(AppTexts.RefusedDatabaseName + Url);
            return name;
        }

        // Worker thread: connects, sends the request and reads the reply's
        // header, then hands the header (or the failure) to the main thread.
        void Exchange(ThreadRunner runner, string host, int port, byte[] request)
        {
            string header = null;
            Exception failure = null;
            try
            {
                var socket = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
                lock (m_SocketLock)
                {
                    if (m_Abandoned)
                    {
                        socket.Close();
                        return;
                    }
                    Socket = socket;
                }
                IAsyncResult connecting = socket.BeginConnect(host, port, null, null);
                if (!connecting.AsyncWaitHandle.WaitOne(Milliseconds(ConnectTimeout)))
                    throw new TimeoutException(AppTexts.ConnectTimedOut + host + ":" + port);
                socket.EndConnect(connecting);
                socket.SendTimeout = Milliseconds(StallTimeout);
                var stream = new NetworkStream(socket, false);
                stream.Write(request, 0, request.Length);
                header = ReadHeader(socket, stream);
                Stream = stream;
            }
            catch (IOException e)
            {
                // A send time-out shows as "timed out" or, on a socket with
                // a time-out set, as "would block".
                var socketError = e.InnerException as SocketException;
                bool timedOut = socketError != null && (socketError.SocketErrorCode == SocketError.TimedOut ||
                                                        socketError.SocketErrorCode == SocketError.WouldBlock);
                failure = timedOut ? new TimeoutException(AppTexts.TransferStalled + Url, e) : (Exception)e;
            }
            catch (Exception e)
            {
                failure = e;
            }
            runner.QueueOnMainThread(() => OnHeader(header, failure));
        }

        static int Milliseconds(float seconds)
        {
            return (int)Math.Max(1.0, Math.Min(seconds * 1000.0, int.MaxValue));
        }

        // The header lines up to the empty one (each followed by HeaderLineEnd),
        // read a byte at a time so that the body stays in the stream. Each byte
        // is waited for with a poll bounded by StallTimeout rather than with
        // the socket's receive time-out: the runtime restarts a blocking
        // receive, with its whole time-out, whenever a signal interrupts it
        // (the garbage collector's stop-the-world sends one), so under
        // frequent collections that time-out would never run out.
        string ReadHeader(Socket socket, NetworkStream stream)
        {
            var header = new StringBuilder();
            var line = new MemoryStream();
            int stallMicroseconds = (int)Math.Min((double)Milliseconds(StallTimeout) * 1000.0, int.MaxValue);
            while (true)
            {
                int b = NextByte(socket, stream, stallMicroseconds);
                if (b < 0)
                    throw new DownloadException(string.Format(CultureInfo.InvariantCulture, AppTexts.ClosedEarly,
                                                              0, "?"));
                if (b != '\r')
                {
                    line.WriteByte((byte)b);
                    continue;
                }
                NextByte(socket, stream, stallMicroseconds);  // the line feed
                string text = Encoding.Default.GetString(line.ToArray());
                header.Append(text).Append(AppTexts.HeaderLineEnd);
                if (text.Length == 0)
                    return header.ToString();
                line.SetLength(0);
            }
        }

        // The next byte of the reply, -1 at its end; a time-out after that many
        // microseconds without one.
        int NextByte(Socket socket, NetworkStream stream, int microseconds)
        {
            if (!socket.Poll(microseconds, SelectMode.SelectRead))
                throw new TimeoutException(AppTexts.TransferStalled + Url);
            return stream.ReadByte();
        }

        // Main thread: the header arrived (or the exchange failed).
        void OnHeader(string header, Exception failure)
        {
            if (m_Stage != Stage.Connecting)
                return;  // destroyed meanwhile: OnDestroy closed the socket
            try
            {
                if (failure != null)
                    throw failure;
                DebugConsole.Log(AppTexts.LogDownloadHeader + header);
                Match status = s_StatusLine.Match(header);
                if (!status.Success || status.Groups[1].Value[0] != '2')
                    throw new DownloadException(AppTexts.RefusedStatus +
                                                (status.Success ? status.Groups[1].Value : header.Split('\n')[0]));
                Match length = s_ContentLength.Match(header);
                if (!length.Success)
                    throw new DownloadException(AppTexts.MissingLength);
                ContentLength = long.Parse(length.Groups[1].Value, NumberStyles.None, CultureInfo.InvariantCulture);
                if (SubFolder.Length > 0)
                    Directory.CreateDirectory(Path.GetDirectoryName(m_TargetPath) + AppTexts.PathSeparator);
                TargetFile = new FileStream(m_PartialPath, FileMode.Create, FileAccess.ReadWrite, FileShare.Read, 8192);
                m_Buffer = new byte[BufferSize];
                m_SinceData.Restart();
                m_Stage = Stage.Transferring;
            }
            catch (Exception e)
            {
                Fail(e);
            }
        }

        void Update()
        {
            if (m_Stage != Stage.Transferring)
                return;
            try
            {
                if (Received >= ContentLength)
                {
                    Complete();
                    return;
                }
                if (m_SinceStart.Elapsed.TotalSeconds > TotalTimeout)
                    throw new TimeoutException(AppTexts.TransferTooLong + Url);
                if (Stream.DataAvailable)
                {
                    LastRead = Stream.Read(m_Buffer, 0, (int)Math.Min(m_Buffer.Length, ContentLength - Received));
                    Received += LastRead;
                    TargetFile.Write(m_Buffer, 0, LastRead);
                    m_SinceData.Restart();
                }
                else if (Socket.Poll(0, SelectMode.SelectRead) && Socket.Available == 0)
                {
                    throw new DownloadException(string.Format(CultureInfo.InvariantCulture, AppTexts.ClosedEarly,
                                                              Received, ContentLength));
                }
                else if (m_SinceData.Elapsed.TotalSeconds > StallTimeout)
                {
                    throw new TimeoutException(AppTexts.TransferStalled + Url);
                }
                DebugConsole.Log(AppTexts.LogProgressStart + Received + AppTexts.LogProgressMiddle + ContentLength +
                                 AppTexts.LogProgressEnd);
                Percent = (int)((float)Received / (float)ContentLength * 100.0f);
                DebugConsole.Log(AppTexts.LogProgressStart + Percent);
                if (OnProgress != null)
                    OnProgress(Percent);
            }
            catch (Exception e)
            {
                Fail(e);
            }
        }

        // The body is complete: checked, it replaces the target; then OnDone,
        // whose own failure is logged (the download did not fail).
        void Complete()
        {
            TargetFile.Flush();
            TargetFile.Close();
            TargetFile = null;
            CloseSocket();
            if (Verify != null)
                Verify(m_PartialPath);
            // One rename over an older file, so that a process killed here
            // leaves the old file or the new one, never neither.
            if (File.Exists(m_TargetPath))
                File.Replace(m_PartialPath, m_TargetPath, null);
            else
                File.Move(m_PartialPath, m_TargetPath);
            m_Stage = Stage.Ended;
            try
            {
                if (OnDone != null)
                    OnDone();
            }
            catch (Exception e)
            {
                DebugConsole.LogError(AppTexts.LogDoneFailed + e);
            }
            DestroyImmediate(gameObject);
        }

        void Fail(Exception error)
        {
            m_Stage = Stage.Ended;
            Release();
            try
            {
                if (OnError != null)
                    OnError(error);
            }
            catch (Exception e)
            {
                DebugConsole.LogError(AppTexts.LogErrorFailed + e);
            }
            DestroyImmediate(gameObject);
        }

        void OnDestroy()
        {
            if (m_Stage == Stage.Ended)
                return;
            m_Stage = Stage.Ended;
            Release();
        }

        // Closes the file and the connection and removes the partial file.
        void Release()
        {
            if (TargetFile != null)
            {
                TargetFile.Close();
                TargetFile = null;
            }
            CloseSocket();
            if (m_PartialPath != null && File.Exists(m_PartialPath))
                File.Delete(m_PartialPath);
        }

        void CloseSocket()
        {
            lock (m_SocketLock)
            {
                m_Abandoned = true;
                if (Socket != null)
                    Socket.Close();
                Socket = null;
            }
        }
    }
}
