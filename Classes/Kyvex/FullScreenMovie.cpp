/*
 * Turns a script's movie path into a URL, pauses the engine and plays the movie in a view over the
 * root view. A request is checked first, then replaces the current movie, and the player itself is
 * created on a later turn of the main run loop. The movie's end, leaving full screen, a touch in
 * cancel mode, a failed start and a replacing request all lead to the context's finish(), which
 * undoes everything once and resumes the engine. gCurrent owns the running context, and the host's
 * functions in gHost may be null, so they are tested before use.
 */
#include "Classes/Kyvex/FullScreenMovie.h"

#include <filesystem>
#include <sstream>
#include <string_view>

#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Network/Url.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace
{
MovieHostServices gHost;
std::unique_ptr<MPVideoContext> gCurrent;

// Control index: the player's control style, and whether a touch ends the movie.
const int kControlStyles[4] = {2, 1, 0, 0};

// Does nothing until the application has installed a pause function.
void HostPause(bool pause)
{
    if (gHost.pause)
        gHost.pause(pause);
}

void RefuseMovie(const std::string& path, const char* why)
{
    std::string message = "Cannot play movie '" + path + "': " + why;
    LogMessage(message.c_str(), 0, "", 0, 1, 0);
}

// Whether a URL that names a file (a path, or a file URL) names one that is
// there; downloads are not looked at before they open.
bool LocalMovieIsThere(const std::string& url)
{
    // A directory counts as missing too, since only regular files pass. Downloads answer true
    // here, and a bad one is refused when the player fails to open it.
    constexpr std::string_view kFileScheme = "file://";
    if (url.find("://") == std::string::npos)
        return std::filesystem::is_regular_file(url);
    if (url.starts_with(kFileScheme))
        return std::filesystem::is_regular_file(hostos::fileUrlPath(url));
    return true;
}

// Compares whole segments: "a/../b" is caught, while "a..b" is an ordinary name.
bool HasParentSegment(const std::string& path)
{
    std::stringstream segments(path);
    std::string segment;
    while (std::getline(segments, segment, '/'))
        if (segment == "..")
            return true;
    return false;
}
}  // namespace

void SetMovieHostServices(const MovieHostServices& services) { gHost = services; }
MPVideoContext* CurrentMovieContext() { return gCurrent.get(); }

std::string MovieURLFromPath(const std::string& path, const std::string& bundleFolder)
{
    size_t separator = path.find("://");
    if (separator != std::string::npos)
    {
        std::string scheme = path.substr(0, separator);
        if (scheme != "http" && scheme != "https" && scheme != "file")
        {
            RefuseMovie(path, "only http, https and file URLs are played");
            return "";
        }
        // The 3 skips "://", leaving the part of the URL where segments are looked for.
        if (scheme == "file" && HasParentSegment(path.substr(separator + 3)))
        {
            RefuseMovie(path, "the path may not contain \"..\"");
            return "";
        }
        return path;
    }
    if (HasParentSegment(path))
    {
        RefuseMovie(path, "the path leaves the application bundle");
        return "";
    }
    if (!path.empty() && path[0] == '/')
        return bundleFolder + path;
    return bundleFolder + "/Data/Raw/" + path;
}

MovieHolderView::MovieHolderView(std::shared_ptr<hostos::View> movieView, bool cancelOnTouch)
    : m_MovieView(std::move(movieView)), m_CancelOnTouch(cancelOnTouch)
{
    // The layout call uses m_MovieView, so it can only run once the initialiser list has set that
    // member.
    onKyvexUpdateViewLayout();
    addSubview(m_MovieView);
    backgroundColor = {};
}

// The movie ends when the finger lifts, not when it lands; outside cancel mode the touch is simply
// swallowed.
void MovieHolderView::touchesEnded(const hostos::TouchSet&, const hostos::Event&)
{
    if (gCurrent && m_CancelOnTouch)
        gCurrent->finish();
}

void MovieHolderView::onKyvexUpdateViewLayout()
{
    // Both views get the root's bounds, so the movie fills the holder and the holder fills the
    // root. With no root view both become empty rectangles.
    hostos::View* root = gHost.rootView ? gHost.rootView() : nullptr;
    hostos::Rect bounds = root ? root->bounds() : hostos::Rect{};
    m_MovieView->setFrame(bounds);
    setFrame(bounds);
}

void MPVideoContext::initAndPlay(const std::string& url, hostos::Color background, int controlStyle, int scalingMode,
                                 bool cancelOnTouch)
{
    // The engine pauses at once, although the movie starts only on a later run loop turn.
    HostPause(true);
    m_Player.reset();
    m_Holder.reset();
    m_ControlStyle = controlStyle;
    m_ScalingMode = scalingMode;
    m_Background = background;
    m_CancelOnTouch = cancelOnTouch;
    // The posted start holds a bare this. finish() replaces m_Alive and destruction drops it, so
    // the weak pointer expires and the start never touches a finished or deleted context.
    std::weak_ptr<bool> alive = m_Alive;
    hostos::RunLoop::main().post([this, alive, url] {
        if (alive.lock())
            actuallyStartTheMovie(url);
    });
}

void MPVideoContext::actuallyStartTheMovie(const std::string& url)
{
    m_Player = media::MoviePlayer::Create(url);
    if (!m_Player)
    {
        // On the engine's console too: the reader's own reason goes to stderr only.
        RefuseMovie(url, "the file is missing or is not a movie that can be played");
        // Nothing is on screen yet, but the engine is already paused, so finish() is still needed
        // to resume it and retire this context.
        finish();
        return;
    }
    m_Player->backgroundView->backgroundColor = m_Background;
    m_Player->prepareToPlay();
    m_Player->controlStyle = m_ControlStyle;
    m_Player->scalingMode = m_ScalingMode;
    hostos::NotificationCenter& center = hostos::NotificationCenter::defaultCenter();
    // Reaching the end and leaving full screen may both be reported for one movie; the second call
    // returns at m_Finished.
    auto finished = [this](const hostos::Notification&) { finish(); };
    m_Observers[0] = center.addObserver(media::kMoviePlaybackDidFinish, m_Player.get(), finished);
    m_Observers[1] = center.addObserver(media::kMovieDidExitFullscreen, m_Player.get(), finished);
    // Registered without a sender, unlike the two above, and asks the player to play again after
    // the audio route changes.
    m_Observers[2] = center.addObserver(media::kAudioRouteChange, nullptr, [this](const hostos::Notification&) {
        if (m_Player)
            m_Player->play();
    });
    m_Holder = std::make_shared<MovieHolderView>(m_Player->view, m_CancelOnTouch);
    // Without a root view the movie still plays, but its holder is not attached to anything.
    if (hostos::View* root = gHost.rootView ? gHost.rootView() : nullptr)
        root->addSubview(m_Holder);
    m_Player->play();
}

void MPVideoContext::finish()
{
    if (m_Finished)
        return;
    // Set before any teardown, so a call arriving from within it, or later from the destructor,
    // returns at once.
    m_Finished = true;
    // Observers exist only once a player does. They are removed before the player is stopped, so a
    // notification caused by stopping cannot come back here.
    if (m_Player)
        for (uint64_t& observer : m_Observers)
        {
            hostos::NotificationCenter::defaultCenter().removeObserver(observer);
            observer = 0;
        }
    if (m_Holder)
    {
        m_Holder->removeFromSuperview();
        m_Holder.reset();
    }
    if (m_Player)
    {
        m_Player->pause();
        m_Player->stop();
        m_Player.reset();
    }
    m_Alive = std::make_shared<bool>(true);  // a scheduled start of this run no longer happens
    // False when KyvexFinishFullScreenMovie has already moved the context out of gCurrent; that
    // function then deletes it itself.
    if (gCurrent.get() == this)
    {
        // Finished from its own handler (a touch, a notification): deleted on
        // the next turn, once that handler has returned.
        MPVideoContext* self = gCurrent.release();
        hostos::RunLoop::main().post([self] { delete self; });
    }
    // Asks first, so an engine that is already running gets no resume call.
    if (gHost.isPaused && gHost.isPaused())
        HostPause(false);
}

bool KyvexPlayFullScreenMovie(const char* path, float red, float green, float blue, float alpha, int control,
                              int scaling)
{
    if (!path || !*path)
        return true;  // nothing was asked, so nothing failed
    hostos::Bundle* bundle = hostos::Bundle::mainBundle();
    std::string url = MovieURLFromPath(path, bundle ? bundle->bundlePath() : ".");
    if (url.empty())
        return false;
    // The path and file checks come before the running movie is finished, so a refused request
    // leaves that movie playing.
    if (!LocalMovieIsThere(url))
    {
        RefuseMovie(url, "the file is missing");
        return false;
    }
    KyvexFinishFullScreenMovie();
    // Brought into range before indexing the four-entry table: control 7 becomes 0, which gives
    // style 2.
    control = control >= 0 && control < 4 ? control : 0;
    scaling = scaling >= 0 && scaling < 4 ? scaling : 0;
    gCurrent = std::make_unique<MPVideoContext>();
    // Controls 2 and 3 both map to style 0; only 2 lets a touch end the movie. When a movie was
    // replaced, its finish() may have resumed the engine, and this call pauses it again.
    gCurrent->initAndPlay(url, {red, green, blue, alpha}, kControlStyles[control], scaling, control == 2);
    return true;
}

void KyvexFinishFullScreenMovie()
{
    if (!gCurrent)
        return;
    // Moved out first, so finish() sees that it is no longer current and posts no deletion. The
    // context is destroyed when this function returns, and gCurrent is already free for a new
    // movie.
    std::unique_ptr<MPVideoContext> context = std::move(gCurrent);
    context->finish();
}
