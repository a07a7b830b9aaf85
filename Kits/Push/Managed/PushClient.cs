using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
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
    // data}), which the kit takes and removes and the client hands to the
    // handler on the main thread. A file that is not such an object is
    // logged and dropped. The file should appear whole (written beside it,
    // then renamed). Main thread only.
    public static class PushClient
    {
        public const string PushDropFile = "push.json";
        public const string MessageKey = "message";
        public const string ClientObjectName = "PushClient";

        public delegate void NotificationHandler(string message, Dictionary<string, object> data, bool isActive);

        internal static NotificationHandler Handler;

        public static void Init(string appId, string senderId, NotificationHandler handler)
        {
            Handler = handler;
            Debug.Log(PushTexts.LogInit + appId + PushTexts.LogInitSender + senderId);
            if (GameObject.Find(ClientObjectName) == null)
            {
                GameObject receiver = new GameObject(ClientObjectName);
                KyvexEngine.Object.DontDestroyOnLoad(receiver);
                receiver.AddComponent<PushReceiver>();
            }
            PushNative.KyvexPushWatch("/" + ClientObjectName, DropFilePath);
        }

        public static void SendTags(IDictionary<string, string> tags)
        {
            Debug.Log(PushTexts.LogTags + JsonConvert.SerializeObject(tags, Formatting.None));
        }

        public static string DropFilePath { get { return Path.Combine(Application.persistentDataPath, PushDropFile); } }

        // A dropped file's text: the notification, to the handler.
        internal static void Deliver(string text)
        {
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
            if (Handler != null)
                Handler((string)message, data, true);
        }
    }

    // The kit's answers, through the script message queue.
    public class PushReceiver : MonoBehaviour
    {
        void OnKitNotification(string text)
        {
            PushClient.Deliver(text);
        }
    }

    // The kit's C entry points, exported by the player that links the kit
    // (see Kits/Push/ScriptEntryPoints.h).
    static class PushNative
    {
        [DllImport("__Internal")]
        internal static extern void KyvexPushWatch(string objectPath, string dropPath);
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
