#pragma once
// Asynchronous URL loading over libcurl, driven by a run loop.
//
// A `UrlLoader` is a run-loop source holding one curl multi handle; each turn
// of its loop moves the transfers on and delivers their events. A
// `UrlConnection` is one request in flight. Its delegate receives, on the
// loop's thread and in this order: authentication challenges, upload
// progress, one response, the data chunks, then either `didFinishLoading` or
// `didFailWithError`, and nothing after `cancel`.
//
// Only the http, https and file schemes load; redirects follow http and https
// only. The request method must be an HTTP token; a response's header block
// is limited to 256 KB. User information in a request URL is never sent by itself: a server's
// credential challenge goes to the delegate, which may answer it (the answer
// resends the request with the credential to that host only; redirects do
// not carry it to another host). TLS peers and host names are always
// verified (see Authentication.h).
//
// The connection and its delegate stay alive until the connection ends.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Kits/HostOS/Network/Authentication.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Network/UrlMessages.h"

namespace hostos {

class UrlConnection;

class UrlConnectionDelegate {
 public:
  virtual ~UrlConnectionDelegate() = default;
  virtual void didReceiveResponse(UrlConnection& connection, const UrlResponse& response) {}
  virtual void didReceiveData(UrlConnection& connection, const uint8_t* bytes, size_t length) {}
  virtual void didFailWithError(UrlConnection& connection, const UrlError& error) {}
  virtual void didFinishLoading(UrlConnection& connection) {}
  virtual void didSendBodyData(UrlConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                               int64_t totalBytesExpectedToWrite) {}
  // Answer through the challenge's sender methods. Unanswered challenges are cancelled.
  virtual void willSendRequestForAuthenticationChallenge(UrlConnection& connection,
                                                         AuthenticationChallenge& challenge) {
    challenge.performDefaultHandling();
  }
};

class UrlLoader final : public RunLoopSource {
 public:
  explicit UrlLoader(RunLoop& loop);
  ~UrlLoader() override;  // cancels what still runs, without callbacks
  UrlLoader(const UrlLoader&) = delete;
  UrlLoader& operator=(const UrlLoader&) = delete;

  // The loader of the main run loop.
  static UrlLoader& main();

  bool pump() override;
  double maxWait() const override;
  // While transfers run, the loop sleeps until one of their sockets is ready.
  bool canWaitForActivity() const override;
  void waitForActivity(double seconds) override;
  void wakeUp() override;
  size_t activeCount() const;

  struct Transfer;  // one connection's curl state; internal

 private:
  friend class UrlConnection;
  struct State;
  void add(std::shared_ptr<UrlConnection> connection);
  void deliver(Transfer& transfer);
  // Delivers what is queued, then the bytes as they arrive (inside curl's transfer step).
  void deliverData(Transfer& transfer, const uint8_t* bytes, size_t length);
  RunLoop& loop_;
  std::unique_ptr<State> state_;
};

class UrlConnection : public std::enable_shared_from_this<UrlConnection> {
 public:
  // Starts loading at once (on the loader's next turn).
  static std::shared_ptr<UrlConnection> start(const UrlRequest& request,
                                              std::shared_ptr<UrlConnectionDelegate> delegate,
                                              UrlLoader& loader = UrlLoader::main());
  // Loads on a private loop until done; false with `error` on failure. The
  // body kept is bounded by the request's `synchronousBodyLimit`.
  static bool sendSynchronousRequest(const UrlRequest& request, UrlResponse& response, std::vector<uint8_t>& data,
                                     UrlError& error);

  // No further callbacks; the transfer stops at the loader's next turn.
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  bool isFinished() const { return finished_; }
  const UrlRequest& originalRequest() const { return request_; }
  UrlConnectionDelegate& delegate() { return *delegate_; }

  UrlConnection(const UrlRequest& request, std::shared_ptr<UrlConnectionDelegate> delegate)
      : request_(request), delegate_(std::move(delegate)) {}

 private:
  friend class UrlLoader;
  UrlRequest request_;
  std::shared_ptr<UrlConnectionDelegate> delegate_;
  std::atomic<bool> cancelled_{false};  // set by `cancel`, read by the loader
  bool finished_ = false;
};

}  // namespace hostos
