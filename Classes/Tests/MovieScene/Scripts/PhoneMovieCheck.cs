using KyvexEngine;

// The full-screen check of a phone's movie: plays phone.mov fitted to the
// screen over magenta in the third update and logs the start.
public class PhoneMovieCheck : MonoBehaviour
{
    int m_Updates;

    void Update()
    {
        if (++m_Updates != 3)
            return;
        bool started = Handheld.PlayFullScreenMovie("phone.mov", new Color(1, 0, 1, 1), FullScreenMovieControlMode.Full,
                                                    FullScreenMovieScalingMode.AspectFit);
        Debug.Log("Phone movie check: started " + started);
    }
}
