using KyvexEngine;

// The player's full-screen movie check: plays movie.mkv full screen over
// magenta, fitted to the screen, twice: in the fifth update with the full
// controls (a touch does not end it), and in the eighth, the third update
// after the first movie, with cancel on input (a touch ends it). Logs each
// start and the first update after each movie, when the scene runs again.
public class MovieCheck : MonoBehaviour
{
    int m_Updates;

    void Play(FullScreenMovieControlMode mode)
    {
        bool started = Handheld.PlayFullScreenMovie("movie.mkv", new Color(1, 0, 1, 1), mode,
                                                    FullScreenMovieScalingMode.AspectFit);
        Debug.Log("Movie check: playing the movie with " + mode + ", started " + started);
    }

    void Update()
    {
        ++m_Updates;
        if (m_Updates == 5)
            Play(FullScreenMovieControlMode.Full);
        else if (m_Updates == 8)
            Play(FullScreenMovieControlMode.CancelOnInput);
        else if (m_Updates == 6 || m_Updates == 9)
            Debug.Log("Movie check: the scene runs again");
    }
}
