#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An http:// address in its parts.
struct HttpAddress {
  std::string host;  // an IPv6 address without its brackets
  std::uint16_t port = 80;
  std::string target;      // path and query, at least "/"
  std::string hostHeader;  // the host as the Host header names it, with the port unless 80

  friend bool operator==(const HttpAddress&, const HttpAddress&) = default;
};

// The parts of a plain http:// address; nothing for any other scheme
// (https included), an address with user information, or a bad port.
std::optional<HttpAddress> ParseHttpAddress(std::string_view address);

// The address a redirect's Location points to, read from the address asked:
// an absolute address, one without scheme ("//host/path"), an absolute path
// or a path relative to the one asked.
std::string ResolveLocation(const HttpAddress& from, std::string_view location);

// What the bytes of an HTTP/1.x reply received so far say.
struct HttpReply {
  enum class State {
    Incomplete,  // more is to come
    Complete,    // the whole reply is here
    Malformed,   // not HTTP, cut short, or framed in a way this reader does not take
    TooLarge,    // the head or the body is larger than allowed
  };
  State state = State::Incomplete;
  int status = 0;  // known once the head is in (also while Incomplete)
  std::string location;
  std::string body;  // the body without its chunk framing; complete only when the reply is

  bool HeadRead() const { return status != 0; }
};

// The head may take this many bytes at most.
inline constexpr std::size_t kMaxHttpHeadBytes = 16 * 1024;

// Reads a reply from the bytes received so far; ended: the server closed the
// connection after them. Informational replies (1xx) before the real one are
// skipped.
HttpReply ReadHttpReply(std::string_view bytes, bool ended, std::size_t maxBody);

}  // namespace platform
