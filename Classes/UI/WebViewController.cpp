/*
 * Shows and removes a two-view overlay that is built once and reused. load() checks the address
 * before touching anything, then attaches the views, brings back the status bar and starts the
 * request; action() undoes the display and resumes the player. A failed load comes back through
 * the delegate method, which puts a generated page in the same web view.
 */
#include "Classes/UI/WebViewController.h"

#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Views/Window.h"
#include "Runtime/Player/PlayerPause.h"

namespace
{
const int kRoundedRectButton = 1;
}

WebViewController::WebViewController()
    : m_webView(std::make_shared<webview::WebView>(hostos::makeRect(0, 16, 320, 432)))
    , m_closeButton(std::make_shared<hostos::Button>(kRoundedRectButton, hostos::makeRect(0, 448, 320, 32)))
{
    m_webView->backgroundColor = hostos::Color{1, 1, 1, 1};
    m_webView->setScalesPageToFit(true);
    m_webView->delegate = this;
    m_closeButton->title = "Close";
    m_closeButton->backgroundColor = hostos::Color{};
    m_closeButton->action = [this] { action(); };
}

WebViewController::~WebViewController()
{
    // The web view is shared and may outlive the controller, so it must stop pointing at it as
    // delegate.
    m_webView->delegate = nullptr;
    m_webView->removeFromSuperview();
    m_closeButton->removeFromSuperview();
}

bool WebViewController::load(const std::string& urlText)
{
    std::string error;
    const std::optional<hostos::Url> url = hostos::Url::parse(urlText, &error);
    // The parse result is tested first, since a malformed address has no scheme to read.
    if (!url || (url->scheme() != "http" && url->scheme() != "https"))
    {
        hostos::systemLog("WebViewController: refusing to load '%s': only http and https pages are shown",
                          urlText.c_str());
        return false;
    }
    hostos::Application* application = hostos::Application::shared();
    // Without a key window the views stay detached, yet the page is still requested and the result
    // is true.
    if (hostos::Window* window = application ? application->keyWindow() : nullptr)
    {
        window->addSubview(m_webView);
        window->addSubview(m_closeButton);
    }
    if (application)
        application->setStatusBarHidden(false);
    m_webView->loadRequest(hostos::UrlRequest(*url));
    return true;
}

void WebViewController::action()
{
    m_webView->removeFromSuperview();
    m_closeButton->removeFromSuperview();
    if (hostos::Application* application = hostos::Application::shared())
        application->setStatusBarHidden(true);
    SetPlayerPause(kPlayerRunning);
}

void WebViewController::webViewDidFailLoadWithError(webview::WebView&, const hostos::UrlError& error)
{
    // The description is escaped before it is inserted, so any markup in it appears as plain text.
    m_webView->loadHTMLString(hostos::formatString("<html><center><font size=+5 color='red'>An error occurred:<br>%s"
                                                   "</font></center></html>",
                                                   EscapeHTML(error.localizedDescription).c_str()),
                              std::nullopt);
}

// Works in one pass over the source, so the ampersands it writes are not escaped again: "<"
// becomes "&lt;", not "&amp;lt;".
std::string EscapeHTML(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}
