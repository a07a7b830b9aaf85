#pragma once
// The web view tests' site (test_site.py beside this file), served by a
// Python process of its own on 127.0.0.1 for the whole test executable:
// started by the first call to `TestSite::shared`, stopped at exit.
//
// Threading: any thread.
#include <string>
#include <sys/types.h>

namespace webview_test {

class TestSite {
 public:
  static TestSite& shared();
  ~TestSite();

  int port() const { return port_; }
  // "http://127.0.0.1:<port>/<page>"
  std::string url(const std::string& page) const;

 private:
  TestSite();
  pid_t server_ = -1;
  std::string folder_;
  int port_ = 0;
};

// A loopback address where nothing listens (a port that was free a moment ago).
std::string UnreachableUrl();

}  // namespace webview_test
