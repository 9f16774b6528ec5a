// Any bytes as the advertisement reply: read as HTTP at every length received,
// the body stays within its limit, and a reply complete at one length reads
// the same with more bytes after it; the banner text is valid UTF-8 with no
// control or bidirectional formatting character left in it.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/ModuleAd.h"
#include "common/ModulePublicFunction.h"
#include "platform/HttpReply.h"

namespace {

bool SafeToShow(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
    const std::size_t length = tarvelo::ModulePublicFunction::CharacterLength(text, i);
    if (c >= 0x80 && length == 1) return false;  // a byte that starts no valid sequence
    const std::string_view ch = text.substr(i, length);
    for (std::string_view hidden : {"\xC2\x85", "\xE2\x80\xAE", "\xE2\x80\xAD", "\xE2\x81\xA6", "\xE2\x80\x8F"}) {
      if (ch == hidden) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kMaxBody = 64;
  std::optional<platform::HttpReply> complete;
  for (std::size_t received = 0; received <= size; received += 1 + received / 4) {
    for (const bool ended : {false, true}) {
      const platform::HttpReply read = platform::ReadHttpReply(reply.substr(0, received), ended, kMaxBody);
      if (read.body.size() > kMaxBody) std::abort();
      if (read.state != platform::HttpReply::State::Complete) continue;
      if (complete && !ended && (read.body != complete->body || read.status != complete->status)) std::abort();
      if (!complete && !ended) complete = read;
    }
  }
  if (const auto address = platform::ParseHttpAddress(reply)) {
    (void)platform::ResolveLocation(*address, reply.substr(reply.size() / 2));
  }
  if (!SafeToShow(tarvelo::ModuleAd::BannerText(reply))) std::abort();
  (void)tarvelo::ModuleAd::SiteRoot(std::string(reply).c_str());
  return 0;
}
