#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/CpuLimiter.h"

namespace platform::linux_impl {

// The first way of capping processes that works here: the systemd user
// manager (cgroup v2 with the cpu controller delegated), then the cgroup v2
// hierarchy, then the cgroup v1 cpu controller, each only where this program
// may use it; else none. Chosen when first needed (DeferredCpuLimiter).
std::unique_ptr<CpuLimiter> CreateLinuxCpuLimiter();

// The same choice, made at once: asks the session bus whether a user manager
// runs there.
std::unique_ptr<CpuLimiter> ChooseLinuxCpuLimiter();

// Whether any of those ways may hold caps a crashed run left, read from the
// control-group files and the records alone.
bool LinuxCpuLimitLeftoversMayExist();

// Where the cgroup backends keep their records: a fixed place under /run for
// root, else the user's runtime directory.
std::string CpuLimitRecordDirectory();

// A limiter that chooses the real one when a limit is first set or asked
// about: the choice talks to the session bus and the systemd user manager,
// which a run that never limits anything need not do. The leftovers of a
// crashed run are looked for cheaply first, and the real limiter is chosen to
// lift them only where some may be left. What the real one was never asked to
// limit, it does not hold: Lift, Limits and LiftAll need no choice.
class DeferredCpuLimiter final : public CpuLimiter {
 public:
  using Choose = std::function<std::unique_ptr<CpuLimiter>()>;
  using MayHaveLeftovers = std::function<bool()>;
  DeferredCpuLimiter(Choose choose, MayHaveLeftovers mayHaveLeftovers);

  bool Available() const override { return Real().Available(); }
  CpuLimitError WhyUnavailable() const override { return Real().WhyUnavailable(); }
  CpuLimitError Apply(ProcessId pid, int percent) override { return Real().Apply(pid, percent); }
  bool Lift(ProcessId pid) override { return real_ != nullptr && real_->Lift(pid); }
  bool Limits(ProcessId pid) override { return real_ != nullptr && real_->Limits(pid); }
  void LiftAll() override {
    if (real_ != nullptr) real_->LiftAll();
  }
  int LiftLeftovers() override;

 private:
  CpuLimiter& Real() const;

  Choose choose_;
  MayHaveLeftovers mayHaveLeftovers_;
  mutable std::unique_ptr<CpuLimiter> real_;
};

}  // namespace platform::linux_impl
