/*
 * Tests the Linux CPU limiters without touching a real cgroup or user manager. DeferredCpuLimiter
 * is driven by a chooser lambda that builds a FakeCpuLimiter and a hint lambda that says whether
 * leftovers may exist. The tests count how often the chooser runs, to show that the real limiter
 * is made only once a limit is applied or leftovers may exist. SystemdCpuLimiter's static helpers
 * are checked on cgroup paths and on temporary cgroup and /proc trees, and CgroupCpuLimiter's on a
 * temporary hierarchy and record directory.
 */
#include "platform/linux/limits/LinuxCpuLimiter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/fake/FakePlatform.h"
#include "platform/linux/limits/CgroupCpuLimiter.h"
#include "platform/linux/limits/SystemdCpuLimiter.h"
#include "support/TempDir.h"

namespace {

using platform::CpuLimitError;
using platform::fake::FakeCpuLimiter;
using platform::linux_impl::CgroupCpuLimiter;
using platform::linux_impl::CgroupPlaces;
using platform::linux_impl::CgroupVersion;
using platform::linux_impl::DeferredCpuLimiter;
using platform::linux_impl::SystemdCpuLimiter;
using tarvelo::testing::TempDir;
using tarvelo::testing::WriteFile;

// The real limiter, a fake here, is chosen only when something needs it.
struct Deferred {
  // hint is what the second lambda returns, so each instance decides whether LiftLeftovers must
  // consult the real limiter.
  explicit Deferred(bool leftoversHint) : hint(leftoversHint) {}
  // The lambdas read hint, choices and fake only when called. Those members are initialized after
  // limiter, so the DeferredCpuLimiter must not call the lambdas while it is being constructed.
  // The chooser counts each call, gives the fake a leftover count of 2 so a forwarded
  // LiftLeftovers is visible, and keeps a raw pointer before handing ownership over.
  DeferredCpuLimiter limiter{[this] {
                               ++choices;
                               auto real = std::make_unique<FakeCpuLimiter>();
                               real->leftovers = 2;
                               fake = real.get();
                               return real;
                             },
                             [this] { return hint; }};
  bool hint;
  int choices = 0;
  // Null until the chooser runs, so tests read it only after a choice has been made.
  FakeCpuLimiter* fake = nullptr;
};

// With hint false, a fresh limiter answers leftovers, Lift, Limits and LiftAll as if nothing were
// limited, without choosing.
TEST(DeferredCpuLimiter, ChoosesOnlyWhenALimitIsSetOrLeftoversMayExist) {
  Deferred quiet(false);
  EXPECT_EQ(quiet.limiter.LiftLeftovers(), 0);
  EXPECT_FALSE(quiet.limiter.Lift(42));
  EXPECT_FALSE(quiet.limiter.Limits(42));
  quiet.limiter.LiftAll();
  EXPECT_EQ(quiet.choices, 0) << "nothing was limited, nothing needs the real limiter";

  // Apply is the first call that needs the real limiter. Because the fake accepts the limit, pid
  // 42 is then limited and Lift reports it as removed.
  EXPECT_EQ(quiet.limiter.Apply(42, 30), CpuLimitError::None);
  EXPECT_TRUE(quiet.limiter.Limits(42));
  EXPECT_TRUE(quiet.limiter.Lift(42));
  quiet.limiter.LiftAll();
  EXPECT_EQ(quiet.choices, 1);
  // Only the LiftAll after the choice reaches the fake; the earlier one was answered without it.
  EXPECT_EQ(quiet.fake->liftAllCalls, 1);

  // hint true makes LiftLeftovers choose and pass on the fake's count of 2.
  Deferred crashed(true);
  EXPECT_EQ(crashed.limiter.LiftLeftovers(), 2) << "the real limiter's count";
  EXPECT_EQ(crashed.choices, 1);
  EXPECT_EQ(crashed.fake->leftoverCalls, 1);
}

// The chooser returns an empty pointer, so the limiter stays unavailable. Apply reports
// Unsupported, and LiftLeftovers gives 0 even though the hint says leftovers may exist.
TEST(DeferredCpuLimiter, AChoiceOfNothingIsNoLimiter) {
  DeferredCpuLimiter limiter([] { return std::unique_ptr<platform::CpuLimiter>(); }, [] { return true; });
  EXPECT_FALSE(limiter.Available());
  EXPECT_EQ(limiter.Apply(42, 30), CpuLimitError::Unsupported);
  EXPECT_EQ(limiter.LiftLeftovers(), 0);
}

// ManagerGroup cuts a path just after its user@<uid>.service component, also when that component
// sits deep in a container's tree. A path without one, or with the bare user@.service, gives the
// empty string.
TEST(SystemdCpuLimiterGroups, TheUserManagersGroupAboveAProcesss) {
  const struct {
    const char* group;
    const char* manager;
  } cases[] = {
      {"/user.slice/user-1000.slice/user@1000.service/app.slice/app-x.scope",
       "/user.slice/user-1000.slice/user@1000.service"},
      {"/user.slice/user-1000.slice/user@1000.service", "/user.slice/user-1000.slice/user@1000.service"},
      // A manager inside a container's own tree.
      {"/machine.slice/c.scope/user.slice/user-7.slice/user@7.service/app.slice",
       "/machine.slice/c.scope/user.slice/user-7.slice/user@7.service"},
      {"/user.slice/user-1000.slice/session-2.scope", ""},
      {"/system.slice/user@.service", ""},
      {"/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemdCpuLimiter::ManagerGroup(c.group), c.manager) << c.group;
}

// A cgroup tree and /proc of the test's own: this process sits in a scope
// under the user manager's app.slice.
TEST(SystemdCpuLimiterLeftovers, AScopeOfOursWithAQuotaMayBeALeftover) {
  TempDir cgroups;
  TempDir proc;
  const std::string manager = "/user.slice/user-1000.slice/user@1000.service";
  // The fake /proc holds only this process's cgroup file, as a v2 line ("0::" and a path) under
  // the manager. LeftoversMayExist reads it to find the manager group whose tarvelo.slice it then
  // searches.
  std::filesystem::create_directories(proc.File(std::to_string(::getpid())));
  WriteFile(proc.File(std::to_string(::getpid()) + "/cgroup"), "0::" + manager + "/app.slice/app-t.scope\n");
  const std::string slice = cgroups.Path() + manager + "/tarvelo.slice";
  // Creates a scope directory, plus its cpu.max when cpuMax is not nullptr.
  auto scope = [&](const std::string& name, const char* cpuMax) {
    std::filesystem::create_directories(slice + "/" + name);
    if (cpuMax != nullptr) WriteFile(slice + "/" + name + "/cpu.max", cpuMax);
  };
  auto mayExist = [&] { return SystemdCpuLimiter::LeftoversMayExist(cgroups.Path(), proc.Path()); };

  EXPECT_FALSE(mayExist()) << "no tarvelo.slice";
  // "max 100000" means no quota, so our lifted scope does not count. The other scope has a quota
  // but not the tarvelo-limit- prefix.
  scope("tarvelo-limit-5-6.scope", "max 100000\n");
  scope("app-other.scope", "5000 100000\n");
  EXPECT_FALSE(mayExist()) << "a lifted scope of ours and another program's capped one";
  // A tarvelo-limit scope capped at 20000 of every 100000 counts.
  scope("tarvelo-limit-7-8.scope", "20000 100000\n");
  EXPECT_TRUE(mayExist());
  // With cpu.max gone the quota cannot be read, so the scope still counts.
  std::filesystem::remove(slice + "/tarvelo-limit-7-8.scope/cpu.max");
  EXPECT_TRUE(mayExist()) << "unreadable: the manager decides";

  // In a session scope there is no manager group, so the same slice is no longer searched.
  WriteFile(proc.File(std::to_string(::getpid()) + "/cgroup"), "0::/user.slice/user-1000.slice/session-2.scope\n");
  EXPECT_FALSE(mayExist()) << "outside a user manager its scopes were never used";
}

TEST(CgroupCpuLimiterLeftovers, TheParentGroupOrARecordMayHoldALeftover) {
  TempDir hierarchy;
  TempDir records;
  // The record directory does not exist yet; a missing one means no records.
  const CgroupPlaces places{CgroupVersion::V2, hierarchy.Path(), "/proc", records.File("limits"), 0};
  EXPECT_FALSE(CgroupCpuLimiter::LeftoversMayExist(places));
  std::filesystem::create_directories(records.File("limits"));
  EXPECT_FALSE(CgroupCpuLimiter::LeftoversMayExist(places)) << "an empty record directory";
  // Any file in the record directory, here "42-7" holding a group path, counts as a possible
  // leftover.
  WriteFile(records.File("limits/42-7"), "/user.slice\n");
  EXPECT_TRUE(CgroupCpuLimiter::LeftoversMayExist(places));
  std::filesystem::remove(records.File("limits/42-7"));
  // With no records left, a "tarvelo" group in the hierarchy counts on its own.
  std::filesystem::create_directories(hierarchy.File("tarvelo"));
  EXPECT_TRUE(CgroupCpuLimiter::LeftoversMayExist(places));
}

}  // namespace
