#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct HttpGetRequest {
  std::string address;  // http:// only
  std::string agent;    // the User-Agent header
  std::size_t maxBody = 64 * 1024;
  int maxRedirects = 3;  // redirects followed; one more fails
  int timeoutMs = 5000;  // for the whole request, redirects included
};

// One plain HTTP GET at a time, blocking the thread it runs on, with no
// proxy and no cache. Cancel() may come from any other thread.
class HttpGet {
 public:
  HttpGet();
  ~HttpGet();
  HttpGet(const HttpGet&) = delete;
  HttpGet& operator=(const HttpGet&) = delete;

  // The body of the 200 reply that the address (or a redirect from it) gave;
  // nothing on any failure: another status, a timeout, a body over maxBody,
  // too many redirects, a reply not understood, or Cancel().
  std::optional<std::string> Fetch(const HttpGetRequest& request);
  // Ends a Fetch that runs at once (a name lookup that the system is still
  // waiting for runs on to its end), and fails every later one.
  void Cancel();

  struct State;  // the backend's

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
