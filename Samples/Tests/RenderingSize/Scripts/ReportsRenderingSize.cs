using KyvexEngine;

// Logs the main display's rendering and system sizes beside the screen's at
// frame 2, asks the display for 160 x 240 at frame 5 and logs them again at
// frame 12, once the surface has been rebuilt at the new size.
public class ReportsRenderingSize : MonoBehaviour
{
    void Update()
    {
        if (Time.frameCount == 5)
            Display.main.SetRenderingResolution(160, 240);
        if (Time.frameCount == 2 || Time.frameCount == 12)
            Debug.Log("sizes at frame " + Time.frameCount + ": rendering " + Display.main.renderingWidth + "x" +
                      Display.main.renderingHeight + " system " + Display.main.systemWidth + "x" +
                      Display.main.systemHeight + " screen " + Screen.width + "x" + Screen.height);
    }
}
