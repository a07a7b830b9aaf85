using System;
using System.IO;
using System.Net;
using System.Text;
using Newtonsoft.Json;
using Newtonsoft.Json.Linq;

namespace KyvexApp
{
    // Posts a JSON-RPC request to the web service and hands the reply object
    // (or null) to a callback. The exchange runs on a ThreadRunner worker with
    // a time-out, so frames go on while the server answers; the callback runs
    // once, on the main thread, whatever happened: null for a failed request,
    // a reply that is not a JSON object (an HTML error page), or a time-out.
    // An error reply (4xx, 5xx) with a JSON object body hands that object.
    public static class JsonRpcClient
    {
        public delegate void ReplyCallback(JObject reply);

        // The time-out of each step (connect, send, each read), in milliseconds.
        public static int TimeoutMilliseconds = 5000;

        // Main thread (it logs and may make the ThreadRunner).
        public static void Post(string url, string method, ReplyCallback callback, params object[] parameters)
        {
            string body = Request(method, parameters).ToString(Formatting.None);
            DebugConsole.Log(AppTexts.LogRequest + url + ": " + body);
            ThreadRunner runner = ThreadRunner.Instance;
            int timeout = TimeoutMilliseconds;
            runner.RunAsync(() =>
            {
                JObject reply = Exchange(url, body, timeout);
                runner.QueueOnMainThread(() => callback(reply));
            });
        }

        // The request object, members in order: version, id, method, and the
        // parameters only when there is at least one.
        public static JObject Request(string method, object[] parameters)
        {
            var request = new JObject
            {
                { AppTexts.RequestVersionKey, AppTexts.RequestVersionValue },
                { AppTexts.RequestIdKey, AppTexts.RequestIdValue },
                { AppTexts.RequestMethodKey, method }
            };
            if (parameters != null && parameters.Length > 0)
                request.Add(AppTexts.RequestParamsKey, new JArray(parameters));
            return request;
        }

        // Any thread: posts the body and answers the reply object, or null;
        // never raises.
        public static JObject Exchange(string url, string body, int timeoutMilliseconds)
        {
            HttpWebRequest request;
            try
            {
                byte[] bytes = Encoding.UTF8.GetBytes(body);
                request = (HttpWebRequest)WebRequest.Create(url);
                request.ContentType = AppTexts.RequestContentType;
                request.Method = AppTexts.RequestMethod;
                request.ContentLength = bytes.Length;
                request.Timeout = timeoutMilliseconds;
                request.ReadWriteTimeout = timeoutMilliseconds;
                request.ServicePoint.Expect100Continue = false;
                using (Stream stream = request.GetRequestStream())
                    stream.Write(bytes, 0, bytes.Length);
            }
            catch (Exception)
            {
                return null;
            }
            try
            {
                using (WebResponse response = request.GetResponse())
                    return ParseReply(response);
            }
            catch (WebException e)
            {
                if (e.Response == null)
                    return null;
                using (e.Response)
                    return ParseReply(e.Response);
            }
            catch (Exception)
            {
                return null;
            }
        }

        // The body as a JSON object, or null when it cannot be read or is none.
        static JObject ParseReply(WebResponse response)
        {
            try
            {
                using (Stream stream = response.GetResponseStream())
                using (var reader = new StreamReader(stream))
                    return JToken.Parse(reader.ReadToEnd()) as JObject;
            }
            catch (Exception)
            {
                return null;
            }
        }
    }
}
