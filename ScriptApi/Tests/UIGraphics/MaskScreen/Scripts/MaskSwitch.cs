using KyvexEngine;
using KyvexEngine.UI;

// On a mask: disables it in its third update, and logs the frame.
public class MaskSwitch : MonoBehaviour
{
    int m_Updates;

    void Update()
    {
        if (++m_Updates != 3)
            return;
        GetComponent<Mask>().enabled = false;
        Debug.Log("mask disabled in frame " + Time.frameCount);
    }
}
