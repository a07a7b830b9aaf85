#pragma once
// Sending a request on a given operation queue: the request is sent
// synchronously on the queue's thread, and the completion handler runs there
// with the response, the data and the error it produced (none on success).
// Any thread may call it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Kits/HostOS/Core/OperationQueue.h"
#include "Kits/HostOS/Network/UrlMessages.h"

using UrlCompletionHandler = std::function<void(const hostos::UrlResponse& response, const std::vector<uint8_t>& data,
                                                const std::optional<hostos::UrlError>& error)>;

void customSendAsynchronousRequest(const hostos::UrlRequest& request, hostos::OperationQueue& queue,
                                   UrlCompletionHandler completionHandler);
