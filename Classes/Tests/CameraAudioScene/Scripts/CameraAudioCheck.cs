using KyvexEngine;

// The player's camera and audio check: plays the default camera into a
// camera texture and logs, for each new frame, its size and four of its
// pixels as scripts read them (row 0 the bottom of the picture); plays the
// local tone.mp3 on the game object's source once its download is done.
public class CameraAudioCheck : MonoBehaviour
{
    WebCamTexture m_Camera;
    WWW m_Download;

    void Start()
    {
        m_Camera = new WebCamTexture();
        m_Camera.Play();
        m_Download = new WWW("file://" + Application.dataPath + "/tone.mp3");
    }

    void Update()
    {
        if (m_Download != null && m_Download.isDone)
        {
            AudioSource source = GetComponent<AudioSource>();
            source.clip = m_Download.audioClip;
            source.Play();
            Debug.Log("Camera check: playing the tone");
            m_Download = null;
        }
        if (!m_Camera.didUpdateThisFrame)
            return;
        Color32[] pixels = m_Camera.GetPixels32();
        int width = m_Camera.width, height = m_Camera.height;
        string line = "Camera check: frame " + width + "x" + height + " pixels " + pixels.Length;
        int[,] places = { { 0, 0 }, { width - 1, 0 }, { 7, height / 2 }, { width - 1, height - 1 } };
        for (int i = 0; i < places.GetLength(0); ++i)
        {
            int x = places[i, 0], row = places[i, 1];
            Color32 pixel = pixels[row * width + x];
            line += " " + x + "," + row + "=" + pixel.r + "/" + pixel.g + "/" + pixel.b + "/" + pixel.a;
        }
        Debug.Log(line);
    }
}
