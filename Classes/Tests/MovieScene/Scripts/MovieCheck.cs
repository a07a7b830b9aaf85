using KyvexEngine;

// The player's full-screen movie check: plays movie.mkv full screen over
// magenta, fitted to the screen, in the fifth update, and logs the first
// update after it, when the scene runs again.
public class MovieCheck : MonoBehaviour
{
    int m_Updates;

    void Update()
    {
        ++m_Updates;
        if (m_Updates == 5)
        {
            bool started = Handheld.PlayFullScreenMovie("movie.mkv", new Color(1, 0, 1, 1), FullScreenMovieControlMode.Full,
                                                        FullScreenMovieScalingMode.AspectFit);
            Debug.Log("Movie check: playing the movie, started " + started);
        }
        else if (m_Updates == 6)
            Debug.Log("Movie check: the scene runs again at " + Time.frameCount);
    }
}
