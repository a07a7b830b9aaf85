using KyvexEngine;

// Fixes the screen to landscape at frame 10 and logs what the screen says
// at the first frame and ten frames after the request.
public class FixesLandscape : MonoBehaviour
{
    void Update()
    {
        if (Time.frameCount == 10)
            Screen.orientation = ScreenOrientation.LandscapeRight;
        if (Time.frameCount == 1 || Time.frameCount == 20)
            Debug.Log("orientation at frame " + Time.frameCount + ": " + Screen.orientation + " " + Screen.width + "x" + Screen.height);
    }
}
