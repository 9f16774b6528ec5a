/*
 * Picks how this program caps the CPU use of processes on Linux. The systemd user manager on the
 * session bus is tried first, then cgroup v2 at /sys/fs/cgroup, then the cgroup v1 cpu controller
 * at two usual mount points, and NoCpuLimiter is the fallback. CreateLinuxCpuLimiter wraps that
 * choice in DeferredCpuLimiter, which makes the choice only on the first call that needs it. The
 * cgroup candidates come from one list shared by the choice and the leftover check, and every
 * candidate keeps its records in CpuLimitRecordDirectory.
 */
#include "platform/linux/limits/LinuxCpuLimiter.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/linux/limits/CgroupCpuLimiter.h"
#include "platform/linux/limits/SystemdCpuLimiter.h"

namespace platform::linux_impl {

namespace {

// The order is the order of preference: v2 first, then the separate and the joint v1 cpu mounts.
std::vector<CgroupPlaces> CgroupWays() {
  const std::string records = CpuLimitRecordDirectory();
  return {CgroupPlaces{CgroupVersion::V2, "/sys/fs/cgroup", "/proc", records, 0},
          CgroupPlaces{CgroupVersion::V1, "/sys/fs/cgroup/cpu", "/proc", records, 0},
          CgroupPlaces{CgroupVersion::V1, "/sys/fs/cgroup/cpu,cpuacct", "/proc", records, 0}};
}

}  // namespace

std::string CpuLimitRecordDirectory() {
  // Root gets a fixed place; other users get their runtime directory only when it is an absolute
  // path, else a /tmp name ending in their uid (euid 1000 gives "...-1000"), so users do not share
  // records.
  if (::geteuid() == 0) return "/run/tarvelo-cpu-limits";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/tarvelo-cpu-limits";
  return "/tmp/tarvelo-cpu-limits-" + std::to_string(::geteuid());
}

std::unique_ptr<CpuLimiter> ChooseLinuxCpuLimiter() {
  auto bus = SystemdUserManager::OpenUserBus();
  if (bus.Ok()) {
    // A short wait: a session bus without a user manager answers at once.
    bus.value->SetTimeoutMicroseconds(2'000'000);
    if (SystemdCpuLimiter::Usable(*bus.value)) {
      // Once the probe has succeeded, real calls get a longer 5 s limit.
      bus.value->SetTimeoutMicroseconds(5'000'000);
      return std::make_unique<SystemdCpuLimiter>(std::move(bus.value), SystemdCpuLimiter::Options{});
    }
  }
  // Taken by non-const reference so the places can be moved into the limiter; the temporary vector
  // lives until the loop ends.
  for (CgroupPlaces& places : CgroupWays()) {
    if (CgroupCpuLimiter::Usable(places)) return std::make_unique<CgroupCpuLimiter>(std::move(places));
  }
  return std::make_unique<NoCpuLimiter>();
}

bool LinuxCpuLimitLeftoversMayExist() {
  if (SystemdCpuLimiter::LeftoversMayExist()) return true;
  for (const CgroupPlaces& places : CgroupWays()) {
    if (CgroupCpuLimiter::LeftoversMayExist(places)) return true;
  }
  return false;
}

std::unique_ptr<CpuLimiter> CreateLinuxCpuLimiter() {
  return std::make_unique<DeferredCpuLimiter>(ChooseLinuxCpuLimiter, LinuxCpuLimitLeftoversMayExist);
}

DeferredCpuLimiter::DeferredCpuLimiter(Choose choose, MayHaveLeftovers mayHaveLeftovers)
    : choose_(std::move(choose)), mayHaveLeftovers_(std::move(mayHaveLeftovers)) {}

CpuLimiter& DeferredCpuLimiter::Real() const {
  // A null result from choose_ is replaced by NoCpuLimiter, so Real never dereferences null; real_
  // is mutable because Real is const.
  if (real_ == nullptr) real_ = choose_();
  if (real_ == nullptr) real_ = std::make_unique<NoCpuLimiter>();
  return *real_;
}

int DeferredCpuLimiter::LiftLeftovers() {
  // Before any choice, the cheap file check is asked first, so a run with no leftovers never
  // touches the bus; once a limiter is chosen it is always asked.
  if (real_ == nullptr && !mayHaveLeftovers_()) return 0;
  return Real().LiftLeftovers();
}

}  // namespace platform::linux_impl
