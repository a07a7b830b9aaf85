using System.Collections.Generic;
using KyvexEngine.Cloud.Service;

namespace KyvexEngine.Analytics
{
    // The service's configuration: the file saved by an earlier run, the
    // request for a fresh one at every start (revalidated by its entity
    // tag), and the event dispatcher started once that request has ended.
    public sealed partial class AnalyticsService
    {
        const string ConfigDownloadedMethod = "OnConfigDownloaded";
        const int PlatformWithoutRequestHeaders = 17;

        void RestoreConfig()
        {
            m_Config.Parse(m_Cloud.RestoreFile(AnalyticsTexts.ConfigFileName));
        }

        // Without a configuration URL nothing is requested: the download
        // counts as ended at once, with no change.
        void DownloadConfig()
        {
            if (string.IsNullOrEmpty(m_Config.ConfigUrl))
            {
                OnConfigDownloaded(AnalyticsTexts.ConfigFileName, "", false, 0);
                return;
            }
            var headers = new Dictionary<string, string>();
            headers[AnalyticsTexts.PlatformKey] = m_DeviceInfo.PlatformName;
            headers[AnalyticsTexts.ClientVersionKey] = ClientVersion;
            headers[AnalyticsTexts.UserIdKey] = m_UserId;
            string entityTag = m_Store.GetString(AnalyticsTexts.ConfigEntityTagKey, null);
            if (!string.IsNullOrEmpty(entityTag))
                headers[AnalyticsTexts.IfNoneMatchHeader] = entityTag;
            string url = m_Config.ConfigUrl + AnalyticsTexts.ConfigUrlSeparator + m_AppId + AnalyticsTexts.ConfigUrlSuffix;
            if (m_DeviceInfo.IsWebPlayer || (int)m_DeviceInfo.Platform == PlatformWithoutRequestHeaders)
                headers = null;
            m_Cloud.SaveFileFromServer(AnalyticsTexts.ConfigFileName, url, headers, this, ConfigDownloadedMethod);
        }

        // Called by the cloud service (main thread) when the configuration
        // request has ended, also when it failed (no tag, changed).
        void OnConfigDownloaded(string fileName, string entityTag, bool changed, int responseCode)
        {
            if (!string.IsNullOrEmpty(entityTag))
                m_Store.Set(AnalyticsTexts.ConfigEntityTagKey, entityTag, true);
            // A file that turns the client on again counts from the next start.
            if (!m_Config.Enabled)
                return;
            if (changed)
                RestoreConfig();
            var headers = new Dictionary<string, string>();
            if (m_DeviceInfo.IsEditor || m_DeviceInfo.IsDebugBuild)
                headers[AnalyticsTexts.DevelopmentHeaderName] = AnalyticsTexts.DevelopmentHeaderValue;
            m_Cloud.StartEventDispatcher(BuildDispatcherConfig(), headers);
        }

        CloudServiceConfig BuildDispatcherConfig()
        {
            var config = new CloudServiceConfig();
            config.maxEventsPerRequest = m_Config.MaxEventsPerRequest;
            config.sessionKey = AnalyticsTexts.UploadSessionKey;
            config.eventsKey = AnalyticsTexts.UploadEventsKey;
            config.uploadUrl = m_Config.EventUrl;
            config.retryDelaysSeconds = m_Config.RetryDelaysSeconds;
            return config;
        }
    }
}
