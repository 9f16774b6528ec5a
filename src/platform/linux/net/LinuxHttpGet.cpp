/*
 * Fetches a resource by HTTP GET over a plain TCP connection, following redirects within one
 * deadline for the whole fetch. Fetch parses each address and hands it to Exchange, which connects
 * through Connect, sends the request head with SendAll and feeds what it receives to ReadHttpReply
 * until it has a complete 200 reply or the head of a redirect. Every wait goes through WaitFor,
 * which also watches the State's eventfd. Cancel() sets the State's flag and makes that eventfd
 * readable, so a wait in progress ends at once rather than at its deadline.
 */
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/HttpGet.h"
#include "platform/HttpReply.h"
#include "platform/linux/UniqueFd.h"

namespace platform {

using linux_impl::UniqueFd;
using Clock = std::chrono::steady_clock;

// Shared by Fetch and Cancel through state_, which is made in the constructor, so Cancel is valid
// on any HttpGet.
struct HttpGet::State {
  // Readable once cancelled: every wait watches it beside its socket.
  UniqueFd cancel{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  // Checked between steps and before each poll; where the eventfd could not be made, this flag
  // alone stops a wait, at its next wake.
  std::atomic<bool> cancelled{false};
};

namespace {

// The statuses Fetch follows; any other status but 200 ends the fetch with nothing.
bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Waits until fd is ready for events; false at the deadline or on Cancel().
bool WaitFor(const HttpGet::State& state, int fd, short events, Clock::time_point deadline) {
  for (;;) {
    if (state.cancelled) return false;
    // Rounded up, so 0.4 ms left still polls for 1 ms instead of ending early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd, events, 0}, {state.cancel.Get(), POLLIN, 0}};
    // The timeout is capped at 60 s to fit poll's int, and the loop recomputes what is left: 150 s
    // means three polls.
    const int ready = ::poll(fds, state.cancel.Valid() ? 2 : 1, static_cast<int>(std::min<long long>(left, 60000)));
    // A signal or a poll timeout goes round again, so the flag and the deadline are checked anew.
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    // The eventfd is never read back, so once Cancel has written to it every later wait also ends
    // here at once, even with data ready.
    if (fds[1].revents != 0) return false;
    // An error or hang-up on the socket also counts as ready; the caller finds it out through
    // SO_ERROR or recv.
    if (fds[0].revents != 0) return true;
  }
}

// A connection to the address, tried on each of the host's addresses in turn.
UniqueFd Connect(const HttpGet::State& state, const HttpAddress& address, Clock::time_point deadline) {
  // AF_UNSPEC takes IPv4 and IPv6 addresses alike; the service is always a number, hence
  // AI_NUMERICSERV.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0) return {};
  UniqueFd connected;
  for (const addrinfo* each = found; each != nullptr && !state.cancelled && !connected.Valid(); each = each->ai_next) {
    // Non-blocking, so connect returns EINPROGRESS and the wait obeys the deadline and Cancel.
    UniqueFd socket(::socket(each->ai_family, each->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, each->ai_protocol));
    if (!socket.Valid()) continue;
    if (::connect(socket.Get(), each->ai_addr, each->ai_addrlen) == 0) {
      connected = std::move(socket);
    } else if (errno == EINPROGRESS) {
      // The deadline is shared by all addresses, so once it has passed or the fetch is cancelled
      // no further address is tried.
      if (!WaitFor(state, socket.Get(), POLLOUT, deadline)) break;
      int error = 0;
      socklen_t size = sizeof(error);
      // SO_ERROR holds the outcome of the connect; a refusal moves on to the next address.
      if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
        connected = std::move(socket);
      }
    }
  }
  ::freeaddrinfo(found);
  // Invalid when no address could be connected, or the host did not resolve.
  return connected;
}

// Sends all of data in as many sends as the socket takes. MSG_NOSIGNAL makes a closed peer an
// error here rather than a SIGPIPE for the process.
bool SendAll(const HttpGet::State& state, int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(state, fd, POLLOUT, deadline)) return false;
    } else {
      // A send of zero bytes or any other error fails the request.
      return false;
    }
  }
  return true;
}

// One request and its reply: a complete reply, or the head of a redirect;
// nothing for anything else.
std::optional<HttpReply> Exchange(const HttpGet::State& state, const HttpAddress& address,
                                  const HttpGetRequest& request, Clock::time_point deadline) {
  // Every exchange opens its own connection, and the head asks the server to close it after the
  // reply; recv then returns 0.
  const UniqueFd socket = Connect(state, address, deadline);
  if (!socket.Valid()) return std::nullopt;
  const std::string head = "GET " + address.target + " HTTP/1.1\r\nHost: " + address.hostHeader +
                           "\r\nUser-Agent: " + request.agent +
                           "\r\nAccept: */*\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
  if (!SendAll(state, socket.Get(), head, deadline)) return std::nullopt;

  // Bounded: the largest head, and a body in chunks of a byte or two.
  const std::size_t maxReceived = kMaxHttpHeadBytes + 8 * request.maxBody + 4096;
  std::string received;
  bool ended = false;
  for (;;) {
    // ReadHttpReply is given all of received each round, with ended telling it whether more can
    // still come.
    HttpReply reply = ReadHttpReply(received, ended, request.maxBody);
    if (reply.state == HttpReply::State::Complete) return reply;
    if (reply.state != HttpReply::State::Incomplete) return std::nullopt;
    if (reply.HeadRead()) {
      // A redirect's body is not read, and any other status has failed already.
      if (IsRedirect(reply.status)) return reply;
      if (reply.status != 200) return std::nullopt;
    }
    if (!WaitFor(state, socket.Get(), POLLIN, deadline)) return std::nullopt;
    char buffer[16 * 1024];
    const ssize_t read = ::recv(socket.Get(), buffer, sizeof(buffer), 0);
    if (read == 0) {
      ended = true;
    } else if (read > 0) {
      received.append(buffer, static_cast<std::size_t>(read));
      // Past the bound the reply is given up rather than read on.
      if (received.size() > maxReceived) return std::nullopt;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return std::nullopt;
    }
  }
}

}  // namespace

HttpGet::HttpGet() : state_(std::make_unique<State>()) {}
HttpGet::~HttpGet() = default;

// The flag is set before the eventfd is written, so a wait woken by the eventfd finds it set.
// Nothing here clears it: every later Fetch on this object returns nothing.
void HttpGet::Cancel() {
  state_->cancelled = true;
  const std::uint64_t one = 1;
  if (state_->cancel.Valid()) (void)!::write(state_->cancel.Get(), &one, sizeof(one));
}

std::optional<std::string> HttpGet::Fetch(const HttpGetRequest& request) {
  // The agent goes into a header line as it is.
  if (request.agent.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  // One deadline for all exchanges: with timeoutMs 5000 and a redirect after 3 s, the next
  // exchange has 2 s.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(request.timeoutMs);
  std::string address = request.address;
  // maxRedirects 0 allows only the first request; 2 allows three exchanges.
  for (int redirects = 0; redirects <= request.maxRedirects; ++redirects) {
    const std::optional<HttpAddress> parts = ParseHttpAddress(address);
    if (!parts || state_->cancelled) return std::nullopt;
    std::optional<HttpReply> reply = Exchange(*state_, *parts, request, deadline);
    if (!reply) return std::nullopt;
    if (reply->status == 200) return std::move(reply->body);
    if (!IsRedirect(reply->status) || reply->location.empty()) return std::nullopt;
    // The Location may be relative; it is resolved against the address just fetched.
    address = ResolveLocation(*parts, reply->location);
  }
  return std::nullopt;  // one redirect too many: a loop, most likely
}

}  // namespace platform
