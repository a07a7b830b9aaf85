#pragma once
// The scripts' full-screen movie: the engine pauses for the host, the media
// kit's movie player shows over the root view in a holder view that keeps
// touches from the engine, and the engine resumes when the movie finishes
// (its end, a touch in cancel mode, a new movie, the application resigning
// active). At most one movie context is current.
//
// Movie paths: "name" opens "Data/Raw/name" in the application bundle,
// "/name" opens "name" in the bundle folder, and a path with "://" is a URL.
// Bundle paths with ".." segments and URLs of schemes other than http, https
// and file are refused with a logged error.
//
// Threading: main thread only. Ownership: the current context owns the
// player and the holder view.
#include <memory>
#include <string>

#include "Kits/HostOS/Views/View.h"
#include "Kits/Media/MoviePlayer.h"

// What the movie needs of the application: the engine's host pause and the
// root view. The application controller installs its own.
struct MovieHostServices
{
    void (*pause)(bool pause) = nullptr;
    bool (*isPaused)() = nullptr;
    hostos::View* (*rootView)() = nullptr;
};
void SetMovieHostServices(const MovieHostServices& services);

class MovieHolderView : public hostos::View
{
public:
    MovieHolderView(std::shared_ptr<hostos::View> movieView, bool cancelOnTouch);
    void touchesBegan(const hostos::TouchSet&, const hostos::Event&) override {}
    void touchesMoved(const hostos::TouchSet&, const hostos::Event&) override {}
    void touchesCancelled(const hostos::TouchSet&, const hostos::Event&) override {}
    void touchesEnded(const hostos::TouchSet&, const hostos::Event&) override;
    void onKyvexUpdateViewLayout();

private:
    std::shared_ptr<hostos::View> m_MovieView;
    bool m_CancelOnTouch;
};

class MPVideoContext
{
public:
    ~MPVideoContext() { finish(); }
    void initAndPlay(const std::string& url, hostos::Color background, int controlStyle, int scalingMode,
                     bool cancelOnTouch);
    void finish();
    media::MoviePlayer* player() const { return m_Player.get(); }
    MovieHolderView* holderView() const { return m_Holder.get(); }

private:
    void actuallyStartTheMovie(const std::string& url);

    std::shared_ptr<media::MoviePlayer> m_Player;
    std::shared_ptr<MovieHolderView> m_Holder;
    hostos::Color m_Background;
    int m_ControlStyle = 0, m_ScalingMode = 0;
    bool m_CancelOnTouch = false;
    bool m_Finished = false;
    uint64_t m_Observers[3] = {};
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);  // for the scheduled start
};

// control 0..3, scaling 0..3 (out of range: 0); colour components 0..1.
// Answers whether the movie starts (an empty path asks nothing: true): false
// for a refused path and for a file of the bundle or a file URL that is not
// there (both logged); a file that is there but is no movie, or a download,
// is found out once it opens (logged).
bool KyvexPlayFullScreenMovie(const char* path, float red, float green, float blue, float alpha, int control,
                              int scaling);
void KyvexFinishFullScreenMovie();
MPVideoContext* CurrentMovieContext();
// The URL a movie path names, or "" when it is refused (logged).
std::string MovieURLFromPath(const std::string& path, const std::string& bundleFolder);
