/*
 * Builds the ad addresses from a site root, turns a server reply into banner text, and paces
 * polling with a gap that doubles on failure. The root comes from an override or the environment
 * and falls back to kDefaultSiteRoot.
 */
#include "app/ModuleAd.h"

#include <algorithm>
#include <cstdlib>

#include "common/ModulePublicFunction.h"
#include "common/PlainText.h"

namespace tarvelo::ModuleAd {

using ModulePublicFunction::StartsWithIgnoringCase;

std::string SiteRoot(const char* overrideValue) {
  std::string_view root = overrideValue != nullptr ? overrideValue : "";
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  const bool web = (StartsWithIgnoringCase(root, "http://") && root.size() > 7) ||
                   (StartsWithIgnoringCase(root, "https://") && root.size() > 8);
  return std::string(web ? root : kDefaultSiteRoot);
}

std::string SiteRoot() { return SiteRoot(std::getenv(kSiteRootVariable)); }

std::string AdAddress(std::string_view siteRoot) { return std::string(siteRoot) + "/ad/tarvelo/"; }

std::string AdPageAddress(std::string_view siteRoot) { return std::string(siteRoot) + "/ad/tarvelo/page/"; }

std::string AdTextFromReply(std::string_view reply) {
  // The prefix match ignores case, so "ad Hello" yields " Hello"; any other reply yields an empty
  // text.
  if (!StartsWithIgnoringCase(reply, "AD")) return "";
  return std::string(reply.substr(2));
}

std::string BannerText(std::string_view reply) {
  std::string text = AdTextFromReply(reply);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return PlainText::Displayable(text);
}

bool PollBackoff::Tick() {
  // With a gap of 4, the first three calls return false and the fourth returns true and starts the
  // count again.
  if (++waited_ < gap_) return false;
  waited_ = 0;
  return true;
}

// The gap doubles on each failure, to at most kMaxTicks.
void PollBackoff::Failed() { gap_ = std::min(gap_ * 2, kMaxTicks); }

void PollBackoff::Reset() {
  gap_ = 1;
  waited_ = 0;
}

}  // namespace tarvelo::ModuleAd
