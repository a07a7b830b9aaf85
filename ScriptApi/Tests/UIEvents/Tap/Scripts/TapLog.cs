using KyvexEngine;
using KyvexEngine.UI;

// On the button: logs "clicked" for each click of it, with the frame and
// the phase of the touch that frame holds, and the frame in which a touch
// ended.
public class TapLog : MonoBehaviour
{
    void Start()
    {
        GetComponent<Button>().onClick.AddListener(OnClicked);
    }

    void OnClicked()
    {
        Debug.Log("clicked");
        Debug.Log("click in frame " + Time.frameCount + " with the touch " + TouchPhaseNow());
    }

    void Update()
    {
        if (TouchPhaseNow() == "Ended")
            Debug.Log("touch ended in frame " + Time.frameCount);
    }

    static string TouchPhaseNow()
    {
        return Input.touchCount > 0 ? Input.GetTouch(0).phase.ToString() : "none";
    }
}
