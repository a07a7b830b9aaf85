using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexEngine.Cloud.Service
{
    // The cloud services a project can run; only Analytics and
    // EditorAnalytics get a native service.
    public enum CloudServiceType
    {
        UnknownType = 0,
        Analytics = 1,
        EditorAnalytics = 2
    }

    // How a queued event is handled: SendImmediately closes its block right
    // after it (for an upload at once), ArchiveImmediately writes its block
    // to disk right after it. Other bits are kept with the event.
    [Flags]
    public enum CloudEventFlags
    {
        None = 0,
        SendImmediately = 1,
        ArchiveImmediately = 2
    }

    // How a service uploads its events: the events per request, the JSON
    // keys of the session header and of the event list, the upload URL (no
    // upload while it is empty) and the waits in seconds before a failed
    // request is sent again. The native side reads the fields by name.
    public sealed class CloudServiceConfig
    {
        int m_MaxEventsPerRequest = 1;
        string m_SessionKey = "header";
        string m_EventsKey = "events";
        string m_UploadUrl = "";
        int[] m_RetryDelaysSeconds = new int[0];

        public int maxEventsPerRequest { get { return m_MaxEventsPerRequest; } set { m_MaxEventsPerRequest = value; } }
        public string sessionKey { get { return m_SessionKey; } set { m_SessionKey = value; } }
        public string eventsKey { get { return m_EventsKey; } set { m_EventsKey = value; } }
        public string uploadUrl { get { return m_UploadUrl; } set { m_UploadUrl = value; } }
        public int[] retryDelaysSeconds { get { return m_RetryDelaysSeconds; } set { m_RetryDelaysSeconds = value; } }
    }

    // The script face of one native cloud service. Objects of one service
    // type share the native service, which lives while any of them (or the
    // project's cloud manager) holds it. Dispose releases this object's
    // hold at once; a collected object's hold is released on the main
    // thread at the next frame. Null texts raise NullReferenceException;
    // calls after Dispose raise "CloudServiceHandler has already been
    // destroyed".
    public sealed class CloudService : IDisposable
    {
        // The native service; set by InternalCreate, cleared by InternalDestroy
        // (only native code reads and writes it).
#pragma warning disable 0169
        IntPtr m_Ptr;
#pragma warning restore 0169

        public CloudService(CloudServiceType serviceType)
        {
            InternalCreate(serviceType);
        }

        ~CloudService()
        {
            InternalDestroy();
        }

        public void Dispose()
        {
            InternalDestroy();
            GC.SuppressFinalize(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalCreate(CloudServiceType serviceType);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();

        // Builds the service's folders under the project; false when it ran already.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Initialize(string projectId);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool StartEventHandler(string sessionInfo, int maxEventsPerBlock, int flushIntervalSeconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool PauseEventHandler(bool flush);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool StopEventHandler();

        public bool StartEventDispatcher(CloudServiceConfig serviceConfig, IDictionary<string, string> headers)
        {
            return InternalStartEventDispatcher(serviceConfig, FlattenHeaders(headers));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool InternalStartEventDispatcher(CloudServiceConfig serviceConfig, string[] headers);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool StopEventDispatcher();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ResetNetworkRetryIndex();

        // eventData is one JSON value on one line.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool QueueEvent(string eventData, CloudEventFlags flags);

        // Downloads url into the service's file fileName; when it ended, the
        // method named methodName of userData is called with (string
        // fileName, string etag, bool changed, int responseCode).
        public bool SaveFileFromServer(string fileName, string url, IDictionary<string, string> headers, object userData,
                                       string methodName)
        {
            return InternalSaveFileFromServer(fileName, url, FlattenHeaders(headers), userData, methodName ?? "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool InternalSaveFileFromServer(string fileName, string url, string[] headers, object callbackObject,
                                               string callbackMethod);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SaveFile(string fileName, string data);

        // The file's text; null when it is missing or empty.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string RestoreFile(string fileName);

        // Key, value, key, value ... in the map's order; null for null.
        static string[] FlattenHeaders(IDictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            var flat = new string[headers.Count * 2];
            int next = 0;
            foreach (KeyValuePair<string, string> header in headers)
            {
                flat[next++] = header.Key;
                flat[next++] = header.Value;
            }
            return flat;
        }
    }
}
