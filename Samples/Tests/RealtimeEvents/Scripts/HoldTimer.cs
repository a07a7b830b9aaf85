using KyvexEngine;

// Logs how long the first touch was held, in wall-clock seconds, and quits
// when it lifts: a run on the wall clock ends there.
public class HoldTimer : MonoBehaviour
{
    float began = -1;  // seconds since start-up when the touch began; -1 before

    void Update()
    {
        foreach (Touch touch in Input.touches)
        {
            if (touch.phase == TouchPhase.Began)
                began = Time.realtimeSinceStartup;
            else if (touch.phase == TouchPhase.Ended && began >= 0)
            {
                Debug.Log("held for " + (Time.realtimeSinceStartup - began).ToString("F1") + " s");
                Application.Quit();
            }
        }
    }
}
