/*
 * Builds the default request for a download from the URL, the method and the full header list, and
 * sets nothing else.
 */
#include "Classes/Kyvex/WWWRequestProvider.h"

const char* WWWRequestProviderClassName = "KyvexWWWRequestDefaultProvider";

std::unique_ptr<hostos::UrlRequest> KyvexWWWRequestDefaultProvider::allocRequestForHTTPMethod(
    const std::string& method, const hostos::Url& url, const hostos::HeaderList& headers)
{
    auto request = std::make_unique<hostos::UrlRequest>(url);
    request->httpMethod = method;
    request->setAllHeaderFields(headers);
    return request;
}
