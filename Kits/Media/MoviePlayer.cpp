/*
 * Plays a movie as a clock with a picture that catches up on demand. The position is m_Played
 * plus, while the finish timer is pending, the run-loop time since m_RunStart. renderFrame steps
 * the decoder forward to that position and draws the result, and followSound hands the same
 * position to the sound. Jumps only mark the picture stale, and the next render restarts the
 * reader there. Players must be owned by a shared_ptr, since play and prepareToPlay take weak
 * pointers to themselves for their callbacks.
 */
#include "Kits/Media/MoviePlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Network/Url.h"
#include "Kits/Media/AssetReader.h"

namespace media
{
const char* const kMoviePlaybackDidFinish = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMovieDidExitFullscreen = "MPMoviePlayerDidExitFullscreenNotification";
const char* const kAudioRouteChange = "AVAudioSessionRouteChangeNotification";
const char* const kMovieLoadStateDidChange = "MPMoviePlayerLoadStateDidChangeNotification";

namespace
{
// Read only in Create, so a change affects players made afterwards; while null, movies play
// without sound.
MovieSoundFactory gSoundFactory = nullptr;
uint64_t gStarts = 0;  // plays started so far, for the order of the players on screen

// Every player made, for the one the screen shows (main thread).
std::vector<std::weak_ptr<MoviePlayer>>& Players()
{
    static std::vector<std::weak_ptr<MoviePlayer>> players;
    return players;
}

// Where a picture of `source` pixels lands on a screen of `screen` pixels
// under a scaling mode: position and size, possibly past the screen's edges.
struct Placement
{
    double x, y, width, height;  // pixels
};

// For 640x480 on a 1280x720 screen, mode 1 fits by the smaller ratio, 1.5: 960x720 at x 160. Mode
// 2 covers by the larger, 2: 1280x960 at y -120. Mode 3 stretches to the screen, and other values
// keep 640x480, centred at (320, 120).
Placement PlacePicture(int sourceWidth, int sourceHeight, int screenWidth, int screenHeight, int scalingMode)
{
    if (scalingMode == 3)
        return {0, 0, double(screenWidth), double(screenHeight)};
    double scale = 1;
    const double across = double(screenWidth) / sourceWidth, down = double(screenHeight) / sourceHeight;
    if (scalingMode == 1)
        scale = std::min(across, down);
    else if (scalingMode == 2)
        scale = std::max(across, down);
    const double width = std::round(sourceWidth * scale), height = std::round(sourceHeight * scale);
    return {std::round((screenWidth - width) / 2), std::round((screenHeight - height) / 2), width, height};
}

uint8_t ColourByte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); }

// Bilinear sample of an RGBA picture at a pixel-centre position (clamped to its edges).
void Sample(const ImageBuffer& picture, double x, double y, uint8_t* out)
{
    x = std::clamp(x, 0.0, double(picture.width - 1));
    y = std::clamp(y, 0.0, double(picture.height - 1));
    const int x0 = int(x), y0 = int(y);
    // At the last column or row the neighbour is the pixel itself, which keeps the reads inside
    // the picture.
    const int x1 = std::min(x0 + 1, picture.width - 1), y1 = std::min(y0 + 1, picture.height - 1);
    const double fx = x - x0, fy = y - y0;
    const uint8_t* row0 = picture.bytes.data() + size_t(y0) * picture.rowBytes;
    const uint8_t* row1 = picture.bytes.data() + size_t(y1) * picture.rowBytes;
    for (int c = 0; c < 3; ++c)
    {
        const double top = row0[x0 * 4 + c] * (1 - fx) + row0[x1 * 4 + c] * fx;
        const double bottom = row1[x0 * 4 + c] * (1 - fx) + row1[x1 * 4 + c] * fx;
        out[c] = uint8_t(std::lround(top * (1 - fy) + bottom * fy));
    }
    out[3] = 255;
}

// Draws `picture` turned `rotation` degrees clockwise (a quarter turn or
// none), so that a movie filmed in portrait shows upright, and placed by
// the scaling mode at its turned size.
void DrawPicture(const ImageBuffer& picture, int rotation, int scalingMode, hostos::Image& screen)
{
    const bool sideways = rotation == 90 || rotation == 270;
    const int shownWidth = sideways ? picture.height : picture.width;
    const int shownHeight = sideways ? picture.width : picture.height;
    const Placement place = PlacePicture(shownWidth, shownHeight, screen.width, screen.height, scalingMode);
    // Only the loop bounds are clipped. place keeps its negative offset, so a picture larger than
    // the screen is cropped evenly: at y -120 and step 0.5, screen row 0 samples picture row
    // 59.75.
    const int top = std::max(0, int(place.y)), bottom = std::min(screen.height, int(place.y + place.height));
    const int left = std::max(0, int(place.x)), right = std::min(screen.width, int(place.x + place.width));
    const double stepX = shownWidth / place.width, stepY = shownHeight / place.height;
    const double lastX = picture.width - 1, lastY = picture.height - 1;
    for (int y = top; y < bottom; ++y)
    {
        uint8_t* out = &screen.rgba[(size_t(y) * screen.width + left) * 4];
        // The halves align pixel centres: at double size, screen rows 0 and 1 map to -0.25 and
        // 0.25, and Sample clamps the first.
        const double v = (y - place.y + 0.5) * stepY - 0.5; // in the turned picture's pixels
        for (int x = left; x < right; ++x, out += 4)
        {
            const double u = (x - place.x + 0.5) * stepX - 0.5;
            // Maps back from the turned picture to the stored one. At 90 degrees the top left (0,
            // 0) reads column 0 of the last row, the corner a clockwise turn brings there.
            switch (rotation)
            {
            case 90: Sample(picture, v, lastY - u, out); break;
            case 180: Sample(picture, lastX - u, lastY - v, out); break;
            case 270: Sample(picture, lastX - v, u, out); break;
            default: Sample(picture, u, v, out); break;
            }
        }
    }
}
}  // namespace

void SetMovieSoundFactory(MovieSoundFactory factory) { gSoundFactory = factory; }

namespace
{
// The player's view: without controls of its own, it passes each touch on
// to the view it is in, as the next responder.
class MovieView : public hostos::View
{
public:
    void touchesBegan(const hostos::TouchSet& touches, const hostos::Event& event) override
    {
        // The holder's handler is called directly; a view without a superview drops the touch.
        if (View* holder = superview())
            holder->touchesBegan(touches, event);
    }
    void touchesMoved(const hostos::TouchSet& touches, const hostos::Event& event) override
    {
        if (View* holder = superview())
            holder->touchesMoved(touches, event);
    }
    void touchesEnded(const hostos::TouchSet& touches, const hostos::Event& event) override
    {
        if (View* holder = superview())
            holder->touchesEnded(touches, event);
    }
    void touchesCancelled(const hostos::TouchSet& touches, const hostos::Event& event) override
    {
        if (View* holder = superview())
            holder->touchesCancelled(touches, event);
    }
};
}  // namespace

std::shared_ptr<hostos::View> MoviePlayer::NewMovieView() { return std::make_shared<MovieView>(); }

// A network address gets neither reader nor sound, so duration keeps its default and
// advancePictureTo returns at once. Anything else is opened as a file, and null is returned if
// that fails.
std::shared_ptr<MoviePlayer> MoviePlayer::Create(const std::string& url)
{
    auto player = std::make_shared<MoviePlayer>();
    player->contentURL = url;
    bool network = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!network)
    {
        const std::string path = hostos::fileUrlPath(url);
        player->m_Reader = AssetReader::Open(path);
        if (!player->m_Reader)
            return nullptr;
        player->m_Reader->setOutput(PixelLayout::kRGBA, 4);
        player->duration = player->m_Reader->duration();
        if (player->m_Reader->audioTrackCount() > 0 && gSoundFactory)
            player->m_Sound = gSoundFactory(path);
    }
    std::vector<std::weak_ptr<MoviePlayer>>& players = Players();
    // The list holds weak pointers, so dead players are swept out here, each time one is added.
    std::erase_if(players, [](const std::weak_ptr<MoviePlayer>& other) { return other.expired(); });
    players.push_back(player);
    return player;
}

// Picks the most recently started player whose view is in a window; on a tie the one made earlier
// stays. The result is a bare pointer, valid only while someone else owns the player.
MoviePlayer* MoviePlayer::OnScreen()
{
    MoviePlayer* shown = nullptr;
    for (const std::weak_ptr<MoviePlayer>& weak : Players())
    {
        std::shared_ptr<MoviePlayer> player = weak.lock();
        if (player && player->view->window() && (!shown || player->m_StartedOrder > shown->m_StartedOrder))
            shown = player.get();
    }
    return shown;
}

MoviePlayer::~MoviePlayer()
{
    if (m_Timer)
        hostos::RunLoop::main().cancel(m_Timer);
}

void MoviePlayer::play()
{
    // A pending timer means the movie is already running; a second one would post the finish
    // twice.
    if (m_Timer)
        return;
    hostos::RunLoop& loop = hostos::RunLoop::main();
    m_RunStart = loop.now();
    m_StartedOrder = ++gStarts;
    std::weak_ptr<MoviePlayer> weak = shared_from_this();
    // Waits for what is left: with 4 of 10 s played it fires after 6 s. At the end the wait is
    // zero, so play() there posts the finish again rather than rewinding.
    m_Timer = loop.postAfter(std::max(0.0, duration - m_Played), [weak] {
        if (auto self = weak.lock())
        {
            // State is settled before the notification, so an observer may call play() or seek
            // from it. The locked pointer keeps the player alive until the post returns.
            self->m_Timer = 0;
            self->m_Played = self->duration;
            self->followSound();
            hostos::NotificationCenter::defaultCenter().post(kMoviePlaybackDidFinish, self.get());
        }
    });
    followSound();
}

void MoviePlayer::pause()
{
    if (!m_Timer)
        return;
    hostos::RunLoop& loop = hostos::RunLoop::main();
    loop.cancel(m_Timer);
    m_Timer = 0;
    // Banks this run: 4 s played, started at 100 and paused at 103, makes 7 s.
    m_Played += loop.now() - m_RunStart;
    followSound();
}

void MoviePlayer::stop()
{
    // Must come before the reset, because pause adds the current run to m_Played.
    pause();
    m_Played = 0;
    m_PictureStale = true;
    followSound();
}

void MoviePlayer::prepareToPlay()
{
    std::weak_ptr<MoviePlayer> weak = shared_from_this();
    hostos::RunLoop::main().post([weak] {
        auto self = weak.lock();
        // Repeated calls post only one load notification. shouldAutoplay is read in this callback,
        // after observers have run, so they can still change it.
        if (!self || self->loadState == 1)
            return;
        self->loadState = 1;
        hostos::NotificationCenter::defaultCenter().post(kMovieLoadStateDidChange, self.get());
        if (self->shouldAutoplay)
            self->play();
    });
}

double MoviePlayer::currentPlaybackTime() const
{
    const double played = m_Played + (m_Timer ? hostos::RunLoop::main().now() - m_RunStart : 0);
    // The clock can pass the end before the finish callback runs, hence the cap.
    return std::min(played, duration);
}

void MoviePlayer::setCurrentPlaybackTime(double seconds)
{
    // Saved before pause, which ends the run. Pausing and playing again replaces the finish timer:
    // a jump to 8 of 10 s finishes 2 s later. It also renews the start order that OnScreen
    // compares.
    const bool playing = isPlaying();
    pause();
    m_Played = std::clamp(seconds, 0.0, duration);
    m_PictureStale = true;
    followSound();
    if (playing)
        play();
}

// Draws into the view's own front buffer and returns a reference to it, so the next call
// overwrites the picture.
const hostos::Image& MoviePlayer::renderFrame(int width, int height)
{
    hostos::Image& screen = view->layer().frontBuffer;
    screen.width = std::max(width, 1);
    screen.height = std::max(height, 1);
    const hostos::Color background = backgroundView->backgroundColor;
    const float alpha = std::clamp(background.a, 0.0f, 1.0f);
    // Blends the background over black and makes it opaque: full red at alpha 0.5 becomes 128.
    const uint8_t fill[4] = {ColourByte(background.r * alpha), ColourByte(background.g * alpha),
                             ColourByte(background.b * alpha), 255};
    screen.rgba.resize(size_t(screen.width) * screen.height * 4);
    for (size_t i = 0; i < screen.rgba.size(); i += 4)
        std::copy(fill, fill + 4, &screen.rgba[i]);
    advancePictureTo(currentPlaybackTime());
    if (m_ShownTime >= 0)
        DrawPicture(m_Shown, m_Reader->rotation(), scalingMode, screen);
    followSound();
    return screen;
}

void MoviePlayer::advancePictureTo(double seconds)
{
    if (!m_Reader)
        return;
    if (m_PictureStale)
        restartReadingAt(seconds);
    // m_Next is one frame read ahead, so the loop ends on the last frame due: with frames at 0,
    // 0.04 and 0.08 s, position 0.05 shows the second and holds the third. The small margin
    // absorbs rounding. When frames run out, the last one stays shown.
    while (!m_PictureEnded && m_NextTime <= seconds + 1e-6)
    {
        std::swap(m_Shown, m_Next);
        m_ShownTime = m_NextTime;
        m_PictureEnded = !m_Reader->readNextFrame(m_Next, &m_NextTime);
    }
}

void MoviePlayer::restartReadingAt(double seconds)
{
    // Cleared even if the restart fails, so a movie that cannot be read is not retried at each
    // render. The values below mean no picture and nothing to read until a restart succeeds.
    m_PictureStale = false;
    m_PictureEnded = true;
    m_ShownTime = m_NextTime = -1;
    if (!m_Reader->startReading(seconds) || !m_Reader->readNextFrame(m_Shown, &m_ShownTime))
    {
        m_ShownTime = -1;
        return;
    }
    m_PictureEnded = !m_Reader->readNextFrame(m_Next, &m_NextTime);
}

void MoviePlayer::followSound()
{
    // Call this after changing position or timer, since it passes on the state as it stands.
    if (m_Sound)
        m_Sound->follow(currentPlaybackTime(), isPlaying());
}
}  // namespace media
