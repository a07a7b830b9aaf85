#pragma once
// A web page shown over the engine's window, with a Close button under it
// and a red error page when loading fails; closing it hides the status bar
// again and lets the player run. The page is the web-view kit's, drawn by
// its HTML engine; the controller is its delegate. Only http and https
// pages are loaded; any other address is refused with a logged error. The
// views are built once and keep fixed frames (320 x 432 points for the
// page, 320 x 32 for the button).
// Threading: main thread only.
#include <memory>
#include <string>

#include "Kits/HostOS/Views/Controls.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/WebView/WebView.h"

class WebViewController : public hostos::ViewController, public webview::WebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    // Shows the overlay in the key window and loads `urlText`; false (nothing
    // shown) when the address is malformed or not http or https.
    bool load(const std::string& urlText);
    // The Close button: removes the overlay, hides the status bar, runs the player.
    void action();

    // The page's reports.
    void webViewDidStartLoad(webview::WebView&) override {}
    void webViewDidFinishLoad(webview::WebView&) override {}
    void webViewDidFailLoadWithError(webview::WebView& view, const hostos::UrlError& error) override;

    const std::shared_ptr<webview::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<hostos::Button>& closeButton() const { return m_closeButton; }

private:
    std::shared_ptr<webview::WebView> m_webView;
    std::shared_ptr<hostos::Button> m_closeButton;
};

// `text` with the five HTML-special characters as character references.
std::string EscapeHTML(const std::string& text);
