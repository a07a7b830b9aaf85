#pragma once
// The request provider: makes the URL request of each download. Found by
// name: WWWRequestProviderClassName names a class registered in
// hostos::ClassRegistry<KyvexWWWRequestProvider> (a name that is not fails
// an assertion). The default provider sets the URL, the method and the
// whole header-field list, and leaves cache policy and time-out at the
// device's defaults.
//
// Threading: any thread. Ownership: the caller owns the request.
#include <memory>
#include <string>

#include "Kits/HostOS/Network/UrlMessages.h"

// The class name the next request comes from (default "KyvexWWWRequestDefaultProvider").
extern const char* WWWRequestProviderClassName;

class KyvexWWWRequestProvider
{
public:
    virtual ~KyvexWWWRequestProvider() = default;
    virtual std::unique_ptr<hostos::UrlRequest> allocRequestForHTTPMethod(const std::string& method,
                                                                          const hostos::Url& url,
                                                                          const hostos::HeaderList& headers) = 0;
};

class KyvexWWWRequestDefaultProvider : public KyvexWWWRequestProvider
{
public:
    std::unique_ptr<hostos::UrlRequest> allocRequestForHTTPMethod(const std::string& method, const hostos::Url& url,
                                                                  const hostos::HeaderList& headers) override;
};
