using KyvexEngine;

// The plainest image effect: the camera's picture copied to where it goes,
// and said once, so the run shows the effect took part.
public class CopyImage : MonoBehaviour
{
    bool said;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!said)
        {
            Debug.Log("image copied for " + name);
            said = true;
        }
        Graphics.Blit(source, destination);
    }
}
