using System.IO;
using KyvexApp;
using KyvexEngine;

namespace VideoPageChecks
{
    // Opens a content item whose movie is the data folder's file named
    // fileName (copied where the app keeps an item's media) as the scene
    // wakes, before the video plane starts.
    public class VideoItem : MonoBehaviour
    {
        public string fileName = "";

        void Awake()
        {
            var item = new ContentItem { Id = 1, MediaUrl = "http://example.com/" + fileName, DataSetDescriptionUrl = "",
                                         DataSetDataUrl = "" };
            string media = AppPrefs.MediaPath(item);
            Directory.CreateDirectory(Path.GetDirectoryName(media));
            File.Copy(Application.dataPath + "/" + fileName, media, true);
            CurrentContent.Instance.Item = item;
            Debug.Log("Video page check: item movie " + media);
        }
    }
}
