#pragma once
// KyvexRenderingView: the view whose layer the engine draws into (an EAGL
// layer or a Metal layer, decided once when the rendering API is chosen).
// KyvexView, the engine's main view on the main screen: it hands all its
// touches to the engine, reports its pixel size and content orientation to
// the screen manager, follows the content orientation across rotations and
// rebuilds the main display's surface when its size, the requested rendering
// size or the rendering settings change. It also publishes the content
// orientation to the host's sensor input, which turns motion, acceleration
// and heading readings into the screen's axes. External screens use a plain
// KyvexRenderingView.
//
// Threading: main thread only (layout, touches and display-link frames).
#include <memory>

#include "Kits/HostOS/Views/View.h"
#include "Kits/Metal/Metal.h"

// A subview that wants to hear of the engine view's layouts.
class KyvexViewLayoutListener
{
public:
    virtual ~KyvexViewLayoutListener() = default;
    virtual void onKyvexUpdateViewLayout() = 0;
};

class KyvexRenderingView : public hostos::View
{
public:
    enum LayerClass { kLayerNone = 0, kLayerEAGL = 1, kLayerMetal = 2 };
    // Chooses the layer class of every rendering view made from now on.
    static void InitializeForAPI(int api);
    static LayerClass layerClass();

    explicit KyvexRenderingView(const hostos::Rect& frame);
    // The Metal layer when the layer class is Metal; null otherwise.
    mtl::MetalLayer* metalLayer() { return m_MetalLayer.get(); }

private:
    std::unique_ptr<mtl::MetalLayer> m_MetalLayer;
};

class KyvexView : public KyvexRenderingView
{
public:
    static std::shared_ptr<KyvexView> initFromMainScreen();
    KyvexView(const hostos::Rect& frame, double scale);

    int contentOrientation() const { return m_CurOrientation; }
    bool isRecreatePending() const { return m_RecreateView; }
    hostos::Size surfaceSize() const { return m_SurfaceSize; }

    void onUpdateSurfaceSize(hostos::Size size);
    void layoutSubviews() override;
    // Interface orientations (the system's values).
    void willRotateToOrientation(int to, int from);
    void didRotate();
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    void touchesBegan(const hostos::TouchSet& touches, const hostos::Event& event) override;
    void touchesMoved(const hostos::TouchSet& touches, const hostos::Event& event) override;
    void touchesEnded(const hostos::TouchSet& touches, const hostos::Event& event) override;
    void touchesCancelled(const hostos::TouchSet& touches, const hostos::Event& event) override;

private:
    // Keeps the content orientation and hands it to the sensor input.
    void setContentOrientation(int orientation);

    hostos::Size m_SurfaceSize;
    int m_CurOrientation = 0;
    bool m_RecreateView = false;
};
