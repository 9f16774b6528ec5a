// The plain HTTP GET against a server of the test's own on 127.0.0.1 that
// sends raw bytes: framings, failures, redirects, the timeout and Cancel().
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/HttpGet.h"
#include "platform/HttpReply.h"
#include "platform/linux/UniqueFd.h"

namespace platform {
namespace {

using linux_impl::UniqueFd;

// Answers connection n with replies[n] (the last one for all after it), then
// closes it, unless keepOpen: then the connection stays open until the
// server ends. One connection at a time, as the client makes them.
class RawServer {
 public:
  explicit RawServer(std::vector<std::string> replies, bool keepOpen = false)
      : replies_(std::move(replies)), keepOpen_(keepOpen) {
    listen_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    EXPECT_EQ(::bind(listen_.Get(), reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(listen_.Get(), 8), 0);
    ::getsockname(listen_.Get(), reinterpret_cast<sockaddr*>(&address), &size);
    // getsockname has filled in the port the kernel chose; it is converted back from network
    // order.
    port_ = ntohs(address.sin_port);
    int pipe[2];
    EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    stopRead_.Reset(pipe[0]);
    stopWrite_.Reset(pipe[1]);
    // The thread starts last, once every member Serve uses is set.
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    // Closing the write end makes the read end report end of file, which Wait treats as the stop.
    // join waits for Serve to return, and connections kept open close with its local vector.
    stopWrite_.Reset();  // the reading end sees the end of the pipe
    thread_.join();
  }

  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  // The head of each request (request line and header fields).
  std::vector<std::string> Heads() {
    // Returns a copy under the mutex, since Serve appends from its own thread.
    const std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  // Waits for fd, or for the server's end (false).
  bool Wait(int fd) {
    // Blocks with no timeout and retries poll after an error such as EINTR. Any event on the stop
    // pipe returns false, even when fd is ready too.
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopRead_.Get(), POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    return fds[1].revents == 0;
  }

  void Serve() {
    std::vector<UniqueFd> open;
    // n counts accepted connections, so the n-th connection gets the n-th reply.
    for (std::size_t n = 0; Wait(listen_.Get()); ++n) {
      UniqueFd connection(::accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
      std::string head;
      char buffer[4096];
      // Reads only the head: it stops at the blank line, at a closed or failed read, or at the
      // stop. A request body is never read.
      while (head.find("\r\n\r\n") == std::string::npos && Wait(connection.Get())) {
        const ssize_t read = ::recv(connection.Get(), buffer, sizeof(buffer), 0);
        if (read <= 0) break;
        head.append(buffer, static_cast<std::size_t>(read));
      }
      {
        const std::lock_guard lock(mutex_);
        // Stored without the blank line; if no blank line arrived, the whole text read is stored.
        heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
      }
      // replies_ must hold at least one reply. With three replies, connections 0 to 2 get their
      // own, and connection 5 gets replies_[2].
      const std::string& reply = replies_[std::min(n, replies_.size() - 1)];
      (void)!::send(connection.Get(), reply.data(), reply.size(), MSG_NOSIGNAL);
      // The reply goes out in one send whose result is not checked; MSG_NOSIGNAL keeps a vanished
      // client from raising SIGPIPE. Without keepOpen the connection closes at the end of the
      // round, which ends a reply that has no length.
      if (keepOpen_) open.push_back(std::move(connection));
    }
  }

  std::vector<std::string> replies_;
  bool keepOpen_;
  UniqueFd listen_;
  UniqueFd stopRead_;
  UniqueFd stopWrite_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

// maxBody 64 is the limit the framing cases probe with 64 and 65 bytes. 20 seconds leaves the
// tests that do not time out plenty of room.
HttpGetRequest RequestFor(const std::string& address, std::size_t maxBody = 64) {
  HttpGetRequest request;
  request.address = address;
  request.agent = "Kestrawn";
  request.maxBody = maxBody;
  request.timeoutMs = 20000;
  return request;
}

// Only the status line; each reply adds its header fields and the blank line.
const std::string kOk = "HTTP/1.1 200 OK\r\n";

TEST(LinuxHttpGet, TheReplysFramingDecidesItsBody) {
  // The keepOpen cases show that the body ends by its length or its last chunk, not by the
  // connection's end. A 64-byte body passes and 65 bytes fail, whether the length is declared,
  // chunked (0x40 = 64 bytes, then 1 more) or read until close. "a head without end" must fail
  // once the head outgrows kMaxHttpHeadBytes rather than wait.
  const struct {
    const char* what;
    std::string reply;
    std::optional<std::string> body;  // nothing: the fetch fails
    bool keepOpen = false;
  } cases[] = {
      {"a length", kOk + "Content-Length: 5\r\n\r\nADabcIGNORED", "ADabc"},
      {"a length, the connection left open", kOk + "Content-Length: 4\r\n\r\nADok", "ADok", true},
      {"chunks with an extension and a trailer",
       kOk + "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\nADa\r\nA\r\n0123456789\r\n0\r\nExpires: 0\r\n\r\n", "ADa0123456789"},
      {"chunks, the connection left open", kOk + "Transfer-Encoding: Chunked\r\n\r\n2\r\nAD\r\n0\r\n\r\n", "AD", true},
      {"no length: up to the connection's end", kOk + "Content-Type: text/plain\r\n\r\nADuntil close", "ADuntil close"},
      {"line ends without CR", "HTTP/1.0 200 OK\nContent-Length: 3\n\nADx", "ADx"},
      {"an interim reply first", "HTTP/1.1 100 Continue\r\n\r\n" + kOk + "Content-Length: 2\r\n\r\nAD", "AD"},
      {"the same length twice", kOk + "Content-Length: 2\r\nContent-Length: 2\r\n\r\nAD", "AD"},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nADno", std::nullopt},
      {"not found, the connection left open", "HTTP/1.1 500 Oops\r\n\r\n", std::nullopt, true},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", std::nullopt},
      {"not HTTP", "ADhello\r\n\r\n", std::nullopt},
      {"nothing at all", "", std::nullopt},
      {"cut short of its length", kOk + "Content-Length: 10\r\n\r\nADabc", std::nullopt},
      {"cut short before the last chunk", kOk + "Transfer-Encoding: chunked\r\n\r\n2\r\nAD\r\n", std::nullopt},
      {"a chunk longer than its size", kOk + "Transfer-Encoding: chunked\r\n\r\n2\r\nADX\r\n0\r\n\r\n", std::nullopt},
      {"a bad chunk size", kOk + "Transfer-Encoding: chunked\r\n\r\nzz\r\nAD\r\n0\r\n\r\n", std::nullopt},
      {"a coding not asked for", kOk + "Transfer-Encoding: gzip, chunked\r\n\r\n2\r\nAD\r\n0\r\n\r\n", std::nullopt},
      {"two lengths that differ", kOk + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nADx", std::nullopt},
      {"a folded header line", kOk + "X-A: 1\r\n  2\r\nContent-Length: 2\r\n\r\nAD", std::nullopt},
      {"a protocol switch", "HTTP/1.1 101 Switching\r\n\r\n", std::nullopt},
      {"a length over the limit", kOk + "Content-Length: 65\r\n\r\n" + std::string(65, 'x'), std::nullopt},
      {"exactly the limit", kOk + "Content-Length: 64\r\n\r\n" + std::string(64, 'x'), std::string(64, 'x')},
      {"chunks over the limit", kOk + "Transfer-Encoding: chunked\r\n\r\n40\r\n" + std::string(64, 'x') + "\r\n1\r\nx\r\n0\r\n\r\n",
       std::nullopt},
      {"no length, over the limit", kOk + "\r\n" + std::string(65, 'x'), std::nullopt},
      {"a head without end", kOk + "X-Long: " + std::string(kMaxHttpHeadBytes, 'h'), std::nullopt, true},
  };
  // A fresh server and client for each case, so one case's connection cannot affect the next.
  for (const auto& c : cases) {
    RawServer server({c.reply}, c.keepOpen);
    HttpGet get;
    EXPECT_EQ(get.Fetch(RequestFor(server.Root() + "/ad/")), c.body) << c.what;
  }
}

TEST(LinuxHttpGet, TheRequestIsAPlainGetThatNamesTheAgentAndAsksForNoCache) {
  RawServer server({kOk + "Content-Length: 2\r\n\r\nAD"});
  HttpGet get;
  // The fragment "#part" is not sent, but the query is. The Host field carries the port because it
  // is not 80.
  ASSERT_EQ(get.Fetch(RequestFor(server.Root() + "/ad/tarvelo/?q=1#part")), "AD");
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  // The whole head is compared, so field order and Connection: close are fixed.
  EXPECT_EQ(server.Heads().at(0), "GET /ad/tarvelo/?q=1 HTTP/1.1\r\nHost: " + host +
                                      "\r\nUser-Agent: Kestrawn\r\nAccept: */*\r\nCache-Control: no-cache\r\n"
                                      "Connection: close");

  HttpGetRequest injected = RequestFor(server.Root() + "/");
  // CR LF in the agent would add a header line. Fetch fails without connecting, so the server sees
  // no second request.
  injected.agent = "Kestrawn\r\nX-Evil: 1";
  EXPECT_EQ(get.Fetch(injected), std::nullopt);
  EXPECT_EQ(server.Heads().size(), 1u) << "a header that would break the request is not sent";
}

TEST(LinuxHttpGet, RedirectsOfEveryFormAreFollowedUpToTheLimit) {
  // The redirect replies carry no length. From a server that keeps connections open their bodies
  // never end, so the client must act on the status and Location alone.
  const auto redirect = [](const std::string& location, int status = 302) {
    return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location + "\r\n\r\n";
  };
  // The third hop goes to a second server: a location without scheme names its host.
  // A redirect's body is not waited for: the first server keeps its connections open.
  RawServer second({kOk + "Content-Length: 4\r\n\r\nADok"});
  // Hop 1: "next/page" against /dir/start gives /dir/next/page. Hop 2 is an absolute path. Hop 3
  // is scheme-relative and goes to the second server. Statuses 301, 308 and 303 are all followed.
  RawServer first({redirect("next/page", 301), redirect("/abs?x=1", 308),
                   redirect("//127.0.0.1:" + std::to_string(second.Port()) + "/third", 303)},
                  true);
  HttpGet get;
  EXPECT_EQ(get.Fetch(RequestFor(first.Root() + "/dir/start")), "ADok");
  const std::vector<std::string> heads = first.Heads();
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(heads[0].substr(0, heads[0].find("\r\n")), "GET /dir/start HTTP/1.1");
  EXPECT_EQ(heads[1].substr(0, heads[1].find("\r\n")), "GET /dir/next/page HTTP/1.1");
  EXPECT_EQ(heads[2].substr(0, heads[2].find("\r\n")), "GET /abs?x=1 HTTP/1.1");
  EXPECT_EQ(second.Heads().at(0).substr(0, second.Heads().at(0).find("\r\n")), "GET /third HTTP/1.1");

  // Every reply redirects. The first request plus three followed redirects make 4 heads, then
  // Fetch fails, so at most three redirects are followed.
  RawServer loop({redirect("/again")});
  EXPECT_EQ(get.Fetch(RequestFor(loop.Root() + "/")), std::nullopt);
  EXPECT_EQ(loop.Heads().size(), 4u) << "the request and three redirects";

  // A redirect to https is not followed, and neither is a 302 without Location.
  RawServer toHttps({redirect("https://127.0.0.1/")});
  EXPECT_EQ(get.Fetch(RequestFor(toHttps.Root() + "/")), std::nullopt);
  RawServer noLocation({"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"});
  EXPECT_EQ(get.Fetch(RequestFor(noLocation.Root() + "/")), std::nullopt);
}

TEST(LinuxHttpGet, ASilentServerEndsAtTheTimeoutAndCancelEndsAFetchAtOnce) {
  // An empty reply sends nothing, and keepOpen holds the connection, so only the timeout can end
  // the fetch.
  RawServer silent({""}, true);  // accepts, reads, answers nothing and keeps the connection
  HttpGet get;
  HttpGetRequest request = RequestFor(silent.Root() + "/");
  request.timeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(get.Fetch(request), std::nullopt);
  // The fetch ends no sooner than its 300 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

  // A fetch with a minute to go, cancelled from another thread once the server has its request.
  HttpGet cancelled;
  request.timeoutMs = 60000;
  auto fetch = std::async(std::launch::async, [&] { return cancelled.Fetch(request); });
  const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (silent.Heads().size() < 2 && std::chrono::steady_clock::now() < asked) std::this_thread::yield();
  // A second head means this fetch's request has been read, so Cancel lands while the fetch waits
  // for the reply.
  ASSERT_EQ(silent.Heads().size(), 2u) << "the request never reached the server";
  // Called from this thread while Fetch blocks on the other.
  cancelled.Cancel();
  ASSERT_EQ(fetch.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(fetch.get(), std::nullopt);
  // A cancelled HttpGet fails every later fetch as well.
  EXPECT_EQ(cancelled.Fetch(request), std::nullopt) << "a cancelled one stays so";

  // Nobody listens: refused at once.
  request.address = "http://127.0.0.1:1/";
  EXPECT_EQ(get.Fetch(request), std::nullopt);
}

TEST(HttpAddress, PlainHttpAddressesInTheirParts) {
  const struct {
    const char* address;
    std::optional<HttpAddress> parts;
  } cases[] = {
      {"http://www.tarvelo.example/ad/tarvelo/", HttpAddress{"www.tarvelo.example", 80, "/ad/tarvelo/", "www.tarvelo.example"}},
      {"HTTP://Host:8080", HttpAddress{"Host", 8080, "/", "Host:8080"}},
      {"http://h:80?q#f", HttpAddress{"h", 80, "/?q", "h"}},
      {"http://[::1]:81/x", HttpAddress{"::1", 81, "/x", "[::1]:81"}},
      {"http://h:/x", HttpAddress{"h", 80, "/x", "h"}},
      {"https://h/", std::nullopt},
      {"ftp://h/", std::nullopt},
      {"http://user@h/", std::nullopt},
      {"http://h:0/", std::nullopt},
      {"http://h:65536/", std::nullopt},
      {"http://h:8o/", std::nullopt},
      {"http:///path", std::nullopt},
      {"http://[::1/", std::nullopt},
      {"http://h/a b", std::nullopt},
      {"http://h/a\r\nX-Evil: 1", std::nullopt},
  };
  // The expected parts are the host, the port, the request target and the Host field value. The
  // scheme matches in any case, and an empty or missing port means 80. The Host field drops port
  // 80 and keeps any other port. IPv6 brackets are dropped from the host but kept in the Host
  // field. The fragment is dropped and the query kept. A missing path becomes "/". Addresses with
  // another scheme, user info, port 0 or one above 65535, a non-digit port, no host, an unclosed
  // bracket, or a space or CR LF in the path give nothing.
  for (const auto& c : cases) EXPECT_EQ(ParseHttpAddress(c.address), c.parts) << c.address;
}

TEST(HttpAddress, ALocationIsReadFromTheAddressAsked) {
  const HttpAddress from{"h", 8080, "/dir/page?q=/x", "h:8080"};
  const struct {
    const char* location;
    const char* address;
  } cases[] = {
      {"http://other/p", "http://other/p"},
      {"https://other/p", "https://other/p"},
      {"//other:81/p", "http://other:81/p"},
      {"/root", "http://h:8080/root"},
      {"sibling?x", "http://h:8080/dir/sibling?x"},
      {" /spaced ", "http://h:8080/spaced"},
  };
  // Full addresses are kept as they are, https too, since refusing https is Fetch's task. "//"
  // gets http:, and a path starting with "/" keeps host and port 8080. A relative location
  // replaces the last segment of /dir/page, and the "/x" inside the query plays no part.
  // Surrounding spaces are trimmed.
  for (const auto& c : cases) EXPECT_EQ(ResolveLocation(from, c.location), c.address) << c.location;
}

}  // namespace
}  // namespace platform
