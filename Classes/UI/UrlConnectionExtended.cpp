/*
 * Wraps the request and its handler in a single queued operation, which reports an error only when
 * the send fails.
 */
#include "Classes/UI/UrlConnectionExtended.h"

#include "Kits/HostOS/Network/UrlConnection.h"

void customSendAsynchronousRequest(const hostos::UrlRequest& request, hostos::OperationQueue& queue,
                                   UrlCompletionHandler completionHandler)
{
    // Request and handler are captured by value, because the operation may run after the caller's
    // arguments are gone.
    queue.addOperation([request, handler = std::move(completionHandler)] {
        hostos::UrlResponse response(request.url);
        std::vector<uint8_t> data;
        hostos::UrlError error;
        std::optional<hostos::UrlError> failure;
        if (!hostos::UrlConnection::sendSynchronousRequest(request, response, data, error))
            failure = error;
        if (handler)
            handler(response, data, failure);
    });
}
