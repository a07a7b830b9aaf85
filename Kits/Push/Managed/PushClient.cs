using System;
using System.Collections.Generic;
using System.IO;
using KyvexEngine;
using Newtonsoft.Json;
using Newtonsoft.Json.Linq;

namespace KyvexPush
{
    // The push-notification client as the app uses it: Init registers the
    // app (its app id and sender id) and the handler of received
    // notifications; SendTags tags the device. This machine has no push
    // service: both are written to the engine log, and a notification
    // arrives as a JSON file, PushDropFile in the persistent data folder
    // ({"message": "<text>", any other members are the notification's
    // data}), which the client reads, removes and hands to the handler on
    // the main thread, one file a frame. A file that is not such an object
    // is logged and removed. The file should appear whole (written
    // beside it, then renamed). Main thread only.
    public static class PushClient
    {
        public const string PushDropFile = "push.json";
        public const string MessageKey = "message";
        public const string ClientObjectName = "PushClient";

        public delegate void NotificationHandler(string message, Dictionary<string, object> data, bool isActive);

        internal static NotificationHandler Handler;
        internal static string AppId;
        internal static string SenderId;

        public static void Init(string appId, string senderId, NotificationHandler handler)
        {
            AppId = appId;
            SenderId = senderId;
            Handler = handler;
            Debug.Log(PushTexts.LogInit + appId + PushTexts.LogInitSender + senderId);
            if (GameObject.Find(ClientObjectName) == null)
            {
                GameObject watcher = new GameObject(ClientObjectName);
                KyvexEngine.Object.DontDestroyOnLoad(watcher);
                watcher.AddComponent<PushFileWatcher>();
            }
        }

        public static void SendTags(IDictionary<string, string> tags)
        {
            Debug.Log(PushTexts.LogTags + JsonConvert.SerializeObject(tags, Formatting.None));
        }

        public static string DropFilePath { get { return Path.Combine(Application.persistentDataPath, PushDropFile); } }

        // Delivers the dropped notification, if there is one.
        internal static void Poll()
        {
            string path = DropFilePath;
            if (Handler == null || !File.Exists(path))
                return;
            string text = File.ReadAllText(path);
            File.Delete(path);
            JObject payload;
            try
            {
                payload = JObject.Parse(text);
            }
            catch (JsonException e)
            {
                Debug.LogError(PushTexts.LogBadPayload + e.Message);
                return;
            }
            JToken message = payload[MessageKey];
            if (message == null || message.Type != JTokenType.String)
            {
                Debug.LogError(PushTexts.LogNoMessage + text);
                return;
            }
            var data = new Dictionary<string, object>();
            foreach (JProperty member in payload.Properties())
                if (member.Name != MessageKey)
                    data[member.Name] = member.Value.ToString(Formatting.None);
            Debug.Log(PushTexts.LogReceived + Time.frameCount);
            Handler((string)message, data, true);
        }
    }

    // Looks for a dropped notification every frame.
    public class PushFileWatcher : MonoBehaviour
    {
        void Update()
        {
            PushClient.Poll();
        }
    }

    static class PushTexts
    {
        public const string LogInit = "Push: registered, app id ";
        public const string LogInitSender = ", sender id ";
        public const string LogTags = "Push: tags ";
        public const string LogReceived = "Push: notification received in frame ";
        public const string LogBadPayload = "Push: the dropped notification is not JSON: ";
        public const string LogNoMessage = "Push: the dropped notification has no message text: ";
    }
}
