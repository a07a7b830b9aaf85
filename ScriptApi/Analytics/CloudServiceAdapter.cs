using System.Collections.Generic;
using KyvexEngine.Cloud.Service;

namespace KyvexEngine.Analytics
{
    // What the analytics service needs of the native cloud service; tests
    // give the service a stand-in.
    public interface ICloudServiceAdapter
    {
        bool Initialize(string projectId);
        bool StartEventHandler(string sessionInfo, int maxEventsPerBlock, int flushIntervalSeconds);
        bool PauseEventHandler(bool flush);
        bool StopEventHandler();
        bool StartEventDispatcher(CloudServiceConfig serviceConfig, IDictionary<string, string> headers);
        bool StopEventDispatcher();
        void ResetNetworkRetryIndex();
        bool QueueEvent(string eventData, CloudEventFlags flags);
        // When the download ended, the method named completion of userData
        // is called on the main thread with (string fileName, string etag,
        // bool changed, int responseCode).
        bool SaveFileFromServer(string fileName, string url, IDictionary<string, string> headers, object userData,
                                string completion);
        bool SaveFile(string fileName, string data);
        string RestoreFile(string fileName);
    }

    // The adapter over the analytics cloud service.
    public sealed class CloudServiceAdapter : ICloudServiceAdapter
    {
        readonly CloudService m_Service = new CloudService(CloudServiceType.Analytics);

        public bool Initialize(string projectId) { return m_Service.Initialize(projectId); }

        public bool StartEventHandler(string sessionInfo, int maxEventsPerBlock, int flushIntervalSeconds)
        {
            return m_Service.StartEventHandler(sessionInfo, maxEventsPerBlock, flushIntervalSeconds);
        }

        public bool PauseEventHandler(bool flush) { return m_Service.PauseEventHandler(flush); }

        public bool StopEventHandler() { return m_Service.StopEventHandler(); }

        public bool StartEventDispatcher(CloudServiceConfig serviceConfig, IDictionary<string, string> headers)
        {
            return m_Service.StartEventDispatcher(serviceConfig, headers);
        }

        public bool StopEventDispatcher() { return m_Service.StopEventDispatcher(); }

        public void ResetNetworkRetryIndex() { m_Service.ResetNetworkRetryIndex(); }

        public bool QueueEvent(string eventData, CloudEventFlags flags) { return m_Service.QueueEvent(eventData, flags); }

        public bool SaveFileFromServer(string fileName, string url, IDictionary<string, string> headers, object userData,
                                       string completion)
        {
            return m_Service.SaveFileFromServer(fileName, url, headers, userData, completion);
        }

        public bool SaveFile(string fileName, string data) { return m_Service.SaveFile(fileName, data); }

        public string RestoreFile(string fileName) { return m_Service.RestoreFile(fileName); }
    }
}
