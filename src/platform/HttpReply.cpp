#include "platform/HttpReply.h"

#include <algorithm>
#include <cctype>

#include "common/ModulePublicFunction.h"

namespace platform {
namespace {

using tarvelo::ModulePublicFunction::EqualsIgnoringCase;
using tarvelo::ModulePublicFunction::StartsWithIgnoringCase;

// Spaces, control characters and bytes that are not ASCII would change the
// request line or the headers they are written into.
bool SafeInRequest(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    // The cast to unsigned makes bytes from 0x80 up compare as large values rather than negative
    // ones, so they fall into the second test.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte >= 0x7F;
  });
}

bool AllDigits(std::string_view text) {
  // An empty text counts as not all digits, so an empty port or length is refused here too.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The line that starts at pos, without its line end ("\r\n", or "\n" alone
// as many servers send), and where the next one starts; nothing while its
// end has not come.
struct Line {
  std::string_view text;
  std::size_t next;
};
std::optional<Line> NextLine(std::string_view bytes, std::size_t pos) {
  // For example, "HTTP/1.1 200 OK\r\nX" from pos 0 gives the text "HTTP/1.1 200 OK" and next 17.
  // Only a final '\r' is dropped; a '\r' inside the line stays in its text.
  const std::size_t end = bytes.find('\n', pos);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view text = bytes.substr(pos, end - pos);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return Line{text, end + 1};
}

// "HTTP/1.x NNN reason": NNN, or 0 when the line is no status line.
int StatusOf(std::string_view line) {
  // The shortest status line is "HTTP/1.1 200", which is 12 characters. A 13th character must be
  // the space before the reason, so "HTTP/1.1 2000" and "HTTP/2 200" both give 0.
  if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || !std::isdigit(static_cast<unsigned char>(line[7])) ||
      line[8] != ' ' || !AllDigits(line.substr(9, 3)) || (line.size() > 12 && line[12] != ' ')) {
    return 0;
  }
  const int status = std::stoi(std::string(line.substr(9, 3)));
  // Three digits cannot overflow stoi. A code outside 100–599, such as "099", is treated as no
  // status line.
  return status >= 100 && status <= 599 ? status : 0;
}

HttpReply With(HttpReply reply, HttpReply::State state) {
  reply.state = state;
  return reply;
}

// The chunked body that starts at pos.
HttpReply ReadChunked(HttpReply reply, std::string_view bytes, std::size_t pos, bool ended, std::size_t maxBody) {
  // Captures reply by reference and moves it out, so it must be called only once, as a return.
  const auto cutShort = [&] { return With(std::move(reply), ended ? HttpReply::State::Malformed : HttpReply::State::Incomplete); };
  for (;;) {
    const std::optional<Line> sizeLine = NextLine(bytes, pos);
    if (!sizeLine) {
      // A chunk size and its extensions are short; this is something else.
      if (bytes.size() - pos > 1024) return With(std::move(reply), HttpReply::State::Malformed);
      return cutShort();
    }
    // Chunk extensions after ';' are dropped. Sixteen hex digits are the most a 64-bit size can
    // hold.
    std::string_view digits = Trim(sizeLine->text.substr(0, sizeLine->text.find(';')));
    if (digits.empty() || digits.size() > 16) return With(std::move(reply), HttpReply::State::Malformed);
    std::size_t size = 0;
    for (const char c : digits) {
      const int value = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : (c >= 'a' && c <= 'f')                   ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F')                   ? c - 'A' + 10
                                                                   : -1;
      if (value < 0) return With(std::move(reply), HttpReply::State::Malformed);
      size = size * 16 + static_cast<std::size_t>(value);
      // The check runs after every digit, so size never grows past maxBody * 16 + 15 and cannot
      // wrap. For example, "1A" reads as 1 and then 26.
      if (size > maxBody) return With(std::move(reply), HttpReply::State::TooLarge);
    }
    pos = sizeLine->next;
    if (size == 0) {
      // Trailer fields, read past up to the empty line that ends them.
      for (;;) {
        const std::optional<Line> trailer = NextLine(bytes, pos);
        if (!trailer) {
          // This measures only the trailer line still unfinished, counted from the end of the last
          // complete one.
          if (bytes.size() - pos > kMaxHttpHeadBytes) return With(std::move(reply), HttpReply::State::TooLarge);
          return cutShort();
        }
        pos = trailer->next;
        if (trailer->text.empty()) return With(std::move(reply), HttpReply::State::Complete);
      }
    }
    // The limit is checked before waiting for the chunk's data, so an oversized chunk fails at
    // once.
    if (reply.body.size() + size > maxBody) return With(std::move(reply), HttpReply::State::TooLarge);
    if (bytes.size() - pos < size) return cutShort();
    reply.body.append(bytes.substr(pos, size));
    pos += size;
    const std::optional<Line> end = NextLine(bytes, pos);
    // With no '\n' yet, two or more bytes already past the data cannot be the line end, so the
    // reply is Malformed. A single '\r' may still be followed by its '\n'.
    if (!end) return bytes.size() - pos >= 2 ? With(std::move(reply), HttpReply::State::Malformed) : cutShort();
    // Anything between the data and its line end means the chunk size was wrong.
    if (!end->text.empty()) return With(std::move(reply), HttpReply::State::Malformed);
    pos = end->next;
  }
}

}  // namespace

std::optional<HttpAddress> ParseHttpAddress(std::string_view address) {
  constexpr std::string_view kScheme = "http://";
  // The scheme is matched without regard to case, and the fragment is cut before the authority is
  // looked for.
  if (!StartsWithIgnoringCase(address, kScheme)) return std::nullopt;
  std::string_view rest = address.substr(kScheme.size());
  rest = rest.substr(0, rest.find('#'));
  const std::size_t authorityEnd = std::min(rest.find('/'), rest.find('?'));
  const std::string_view authority = rest.substr(0, authorityEnd);
  const std::string_view target = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos || !SafeInRequest(authority) || !SafeInRequest(target)) {
    return std::nullopt;
  }

  HttpAddress parts;
  std::string_view host;
  std::string_view port;
  // With brackets, host is the text between them, and after ']' only nothing or ":port" may
  // follow. "[]" leaves the host empty and is refused below.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty()) port = after.substr(1);
  } else {
    const std::size_t colon = authority.find(':');
    // The first colon splits host from port, so "a:b:c" yields the port "b:c", which fails the
    // digit test.
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  // "host:" keeps port 80.
  if (!port.empty()) {
    // At most five digits keeps stoi in range. "00080" reads as 80.
    if (!AllDigits(port) || port.size() > 5) return std::nullopt;
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return std::nullopt;
    parts.port = static_cast<std::uint16_t>(number);
  }
  parts.host = std::string(host);
  // authority cannot be empty here because host is not, so front() is valid. The brackets an IPv6
  // host had are put back for the header.
  parts.hostHeader = authority.front() == '[' ? "[" + parts.host + "]" : parts.host;
  // An explicit ":80" is left out of the header as well.
  if (parts.port != 80) parts.hostHeader += ":" + std::to_string(parts.port);
  parts.target = target.empty() ? "/" : target.front() == '?' ? "/" + std::string(target) : std::string(target);
  return parts;
}

std::string ResolveLocation(const HttpAddress& from, std::string_view location) {
  location = Trim(location);
  const std::size_t colon = location.find(':');
  // A scheme needs a letter first, then letters, digits, '+', '-' or '.' up to the first colon.
  // "a/b:c" has a '/' there, so it is a path.
  const bool hasScheme = colon != std::string_view::npos && colon > 0 &&
                         std::isalpha(static_cast<unsigned char>(location.front())) &&
                         std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                         });
  if (hasScheme) return std::string(location);
  if (location.substr(0, 2) == "//") return "http:" + std::string(location);
  // hostHeader already carries any port other than 80, so redirects keep it.
  const std::string root = "http://" + from.hostHeader;
  if (!location.empty() && location.front() == '/') return root + std::string(location);
  const std::string_view path = std::string_view(from.target).substr(0, from.target.find('?'));
  return root + std::string(path.substr(0, path.rfind('/') + 1)) + std::string(location);
}

HttpReply ReadHttpReply(std::string_view bytes, bool ended, std::size_t maxBody) {
  const auto cutShort = [ended](HttpReply reply) {
    return With(std::move(reply), ended ? HttpReply::State::Malformed : HttpReply::State::Incomplete);
  };
  std::size_t pos = 0;
  // Each pass reads one head; an interim 1xx reply sends the loop on to the head that follows it.
  for (;;) {
    // The head: a status line and header fields, up to an empty line.
    const std::size_t headStart = pos;
    const std::optional<Line> statusLine = NextLine(bytes, pos);
    if (!statusLine) {
      // The head limit counts from the start of the current head, not from byte 0.
      if (bytes.size() - headStart > kMaxHttpHeadBytes) return With({}, HttpReply::State::TooLarge);
      return cutShort({});
    }
    const int status = StatusOf(statusLine->text);
    if (status == 0) return With({}, HttpReply::State::Malformed);
    pos = statusLine->next;
    std::optional<std::size_t> contentLength;
    std::string transferCoding;
    HttpReply reply;
    for (;;) {
      const std::optional<Line> field = NextLine(bytes, pos);
      if (!field) {
        if (bytes.size() - headStart > kMaxHttpHeadBytes) return With({}, HttpReply::State::TooLarge);
        return cutShort({});
      }
      pos = field->next;
      // This is checked after each complete line as well, so many short lines cannot outgrow the
      // limit.
      if (pos - headStart > kMaxHttpHeadBytes) return With({}, HttpReply::State::TooLarge);
      if (field->text.empty()) break;
      // Folded lines are long obsolete; a server that sends one is not understood.
      if (field->text.front() == ' ' || field->text.front() == '\t') return With({}, HttpReply::State::Malformed);
      const std::size_t colon = field->text.find(':');
      if (colon == std::string_view::npos || colon == 0) return With({}, HttpReply::State::Malformed);
      const std::string_view name = field->text.substr(0, colon);
      if (name.find_first_of(" \t") != std::string_view::npos) return With({}, HttpReply::State::Malformed);
      const std::string_view value = Trim(field->text.substr(colon + 1));
      if (EqualsIgnoringCase(name, "Content-Length")) {
        // Two lengths that differ leave the body's end unknown.
        if (!AllDigits(value) || value.size() > 18) return With({}, HttpReply::State::Malformed);
        const std::size_t length = std::stoull(std::string(value));
        if (contentLength && *contentLength != length) return With({}, HttpReply::State::Malformed);
        contentLength = length;
      } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
        // Several Transfer-Encoding fields are joined with ',', so "gzip" then "chunked" becomes
        // "gzip,chunked" and is refused below.
        if (!transferCoding.empty()) transferCoding += ",";
        transferCoding += std::string(value);
      } else if (EqualsIgnoringCase(name, "Location") && reply.location.empty()) {
        reply.location = std::string(value);
      }
    }

    if (status == 101) return With({}, HttpReply::State::Malformed);  // nothing asked for a protocol switch
    // The interim reply's Location is dropped, because the next pass builds a new reply.
    if (status < 200) continue;                                       // an interim reply; the real one follows
    reply.status = status;
    // These carry no body; any bytes after their head are ignored.
    if (status == 204 || status == 304) return With(std::move(reply), HttpReply::State::Complete);
    // Transfer-Encoding wins over Content-Length when both are given.
    if (!transferCoding.empty()) {
      // No other coding was asked for; the body of one could not be read.
      if (!EqualsIgnoringCase(Trim(transferCoding), "chunked")) return With(std::move(reply), HttpReply::State::Malformed);
      return ReadChunked(std::move(reply), bytes, pos, ended, maxBody);
    }
    const std::size_t available = bytes.size() - pos;
    if (contentLength) {
      // A declared length over maxBody fails before the body arrives. Bytes past the length are
      // ignored.
      if (*contentLength > maxBody) return With(std::move(reply), HttpReply::State::TooLarge);
      if (available < *contentLength) return cutShort(std::move(reply));
      reply.body = std::string(bytes.substr(pos, *contentLength));
      return With(std::move(reply), HttpReply::State::Complete);
    }
    // No length given: the body ends where the connection does.
    if (available > maxBody) return With(std::move(reply), HttpReply::State::TooLarge);
    // The status is already set, so HeadRead() is true while the body is still empty.
    if (!ended) return With(std::move(reply), HttpReply::State::Incomplete);
    reply.body = std::string(bytes.substr(pos));
    return With(std::move(reply), HttpReply::State::Complete);
  }
}

}  // namespace platform
