/*
 * Talks to a systemd manager over sd-bus, on the user bus or at a given address, with blocking
 * method calls. These calls look up the unit of a pid, read unit properties, change properties at
 * runtime, start transient scopes and wait for their jobs, stop and reset units, and list units by
 * pattern. Each call returns a BusResult or BusStatus that holds either the value or a BusError
 * with the bus error name. Where no remote error was set, the failing errno is given a generic
 * Failed name. Units are addressed by an object path encoded from their name, together with an
 * interface chosen by the name's suffix. One timeout, set through SetTimeoutMicroseconds, bounds
 * both the method calls and the wait for a start job.
 */
#include "platform/linux/limits/SystemdUserManager.h"

#include "platform/linux/SdBusHandles.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform::linux_impl {

namespace {

constexpr const char* kService = "org.freedesktop.systemd1";
constexpr const char* kManagerPath = "/org/freedesktop/systemd1";
constexpr const char* kManagerInterface = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnitInterface = "org.freedesktop.systemd1.Unit";
constexpr const char* kUnitPathPrefix = "/org/freedesktop/systemd1/unit";

using Message = SdBusMessagePtr;
using BusPtr = SdBusPtr;

// Microseconds of the steady clock, so the job deadline does not move when the wall clock is
// changed.
std::uint64_t Now() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// sd-bus reports failures as negative errno values, and strerror needs the positive one; either
// sign is accepted, so -13 and 13 give the same text.
BusError FromErrno(int r, const char* what) {
  return {"org.freedesktop.DBus.Error.Failed", std::string(what) + ": " + std::strerror(r < 0 ? -r : r)};
}

// The remote error name is preferred because callers match on names such as AccessDenied or
// UnitExists; the errno text is only used when the bus set none.
BusError FromCall(const SdBusError& e, int r, const char* what) {
  if (e.IsSet()) return {e.Name(), e.Message()};
  return FromErrno(r, what);
}

template <typename T>
BusResult<T> Failure(BusError error) {
  // The value stays default-constructed; callers must check Ok before reading it.
  BusResult<T> result;
  result.error = std::move(error);
  return result;
}

// Appends one "(sv)" pair to an open "a(sv)" container.
int AppendProperty(sd_bus_message* m, const UnitProperty& property) {
  // Each property is a struct of its name and a variant, whose inner type follows the alternative
  // held: 't' for numbers, 's' for text, and 'au' for a pid list.
  int r = sd_bus_message_open_container(m, 'r', "sv");
  if (r < 0) return r;
  r = sd_bus_message_append(m, "s", property.name.c_str());
  if (r < 0) return r;
  if (const auto* number = std::get_if<std::uint64_t>(&property.value)) {
    r = sd_bus_message_append(m, "v", "t", *number);
  } else if (const auto* text = std::get_if<std::string>(&property.value)) {
    r = sd_bus_message_append(m, "v", "s", text->c_str());
  } else {
    const auto& pids = std::get<std::vector<std::uint32_t>>(property.value);
    // The array is copied straight from the vector's buffer, so the variant container is opened by
    // hand and the length is given in bytes: three pids give 12.
    r = sd_bus_message_open_container(m, 'v', "au");
    if (r >= 0) r = sd_bus_message_append_array(m, 'u', pids.data(), pids.size() * sizeof(std::uint32_t));
    if (r >= 0) r = sd_bus_message_close_container(m);
  }
  // The first negative result stops the append and leaves the containers open; every caller then
  // abandons the message.
  if (r < 0) return r;
  return sd_bus_message_close_container(m);
}

int AppendProperties(sd_bus_message* m, const std::vector<UnitProperty>& properties) {
  // An empty property list still yields a valid empty array.
  int r = sd_bus_message_open_container(m, 'a', "(sv)");
  if (r < 0) return r;
  for (const UnitProperty& p : properties) {
    r = AppendProperty(m, p);
    if (r < 0) return r;
  }
  return sd_bus_message_close_container(m);
}

BusResult<std::unique_ptr<SystemdUserManager>> Opened(int r, sd_bus* raw, const char* what,
                                                      std::unique_ptr<SystemdUserManager> (*make)(sd_bus*)) {
  // Ownership is taken at once, so a connection that failed halfway is still released; on success
  // it is handed to make.
  BusPtr bus(raw);
  if (r < 0) return Failure<std::unique_ptr<SystemdUserManager>>(FromErrno(r, what));
  BusResult<std::unique_ptr<SystemdUserManager>> result;
  result.value = make(bus.release());
  return result;
}

}  // namespace

// Every connection starts with a 5 s limit, which a caller may shorten for a quick probe.
SystemdUserManager::SystemdUserManager(sd_bus* bus) : bus_(bus) { SetTimeoutMicroseconds(5'000'000); }

// Pending outgoing messages are flushed before the connection is closed.
SystemdUserManager::~SystemdUserManager() { sd_bus_flush_close_unref(bus_); }

void SystemdUserManager::SetTimeoutMicroseconds(std::uint64_t usec) {
  // The value is kept as well, because StartTransientUnit uses it as the deadline for the job's
  // end.
  timeoutUsec_ = usec;
  sd_bus_set_method_call_timeout(bus_, usec);
}

BusResult<std::unique_ptr<SystemdUserManager>> SystemdUserManager::OpenUserBus() {
  sd_bus* bus = nullptr;
  const int r = sd_bus_open_user(&bus);
  return Opened(r, bus, "cannot connect to the session bus",
                [](sd_bus* b) { return std::unique_ptr<SystemdUserManager>(new SystemdUserManager(b)); });
}

BusResult<std::unique_ptr<SystemdUserManager>> SystemdUserManager::OpenAddress(const std::string& address) {
  sd_bus* raw = nullptr;
  int r = sd_bus_new(&raw);
  BusPtr bus(raw);
  if (r >= 0) r = sd_bus_set_address(raw, address.c_str());
  // Each step runs only if the one before succeeded; the bus-client flag makes the connection
  // register with a bus broker when it starts, instead of speaking to a single peer.
  if (r >= 0) r = sd_bus_set_bus_client(raw, 1);
  if (r >= 0) r = sd_bus_start(raw);
  return Opened(r, bus.release(), "cannot connect to the bus",
                [](sd_bus* b) { return std::unique_ptr<SystemdUserManager>(new SystemdUserManager(b)); });
}

std::string SystemdUserManager::UnitObjectPath(std::string_view unitName) {
  char* path = nullptr;
  // The unit name is escaped into one path element under the unit prefix; on failure the empty
  // path makes the property call that follows fail.
  if (sd_bus_path_encode(kUnitPathPrefix, std::string(unitName).c_str(), &path) < 0) return {};
  std::string result(path);
  std::free(path);
  return result;
}

std::string SystemdUserManager::TypeInterface(std::string_view unitName) {
  static constexpr std::pair<std::string_view, const char*> kTypes[] = {
      {".scope", "org.freedesktop.systemd1.Scope"},
      {".service", "org.freedesktop.systemd1.Service"},
      {".slice", "org.freedesktop.systemd1.Slice"},
      {".socket", "org.freedesktop.systemd1.Socket"},
      {".mount", "org.freedesktop.systemd1.Mount"},
      {".swap", "org.freedesktop.systemd1.Swap"},
  };
  for (const auto& [suffix, interface] : kTypes) {
    // The name must be longer than the suffix, so a bare ".scope" falls back to the generic Unit
    // interface; ControlGroup is read from these type interfaces.
    if (unitName.size() > suffix.size() && unitName.ends_with(suffix)) return interface;
  }
  return kUnitInterface;
}

BusResult<std::string> SystemdUserManager::StringProperty(const std::string& path, const char* interface,
                                                          const char* property) {
  SdBusError e;
  char* value = nullptr;
  // sd-bus allocates the string, so it is freed here after being copied; a null value is read as
  // empty.
  const int r = sd_bus_get_property_string(bus_, kService, path.c_str(), interface, property, e.Get(), &value);
  if (r < 0) return Failure<std::string>(FromCall(e, r, property));
  BusResult<std::string> result;
  result.value = value ? value : "";
  std::free(value);
  return result;
}

BusResult<std::uint64_t> SystemdUserManager::NumberProperty(const std::string& path, const char* interface,
                                                            const char* property) {
  SdBusError e;
  std::uint64_t value = 0;
  const int r = sd_bus_get_property_trivial(bus_, kService, path.c_str(), interface, property, e.Get(), 't', &value);
  if (r < 0) return Failure<std::uint64_t>(FromCall(e, r, property));
  BusResult<std::uint64_t> result;
  result.value = value;
  return result;
}

BusResult<UnitOfProcess> SystemdUserManager::UnitOfPid(pid_t pid) {
  sd_bus_message* rawCall = nullptr;
  // Three round trips follow: GetUnitByPID for the unit's path, then its Id, then its
  // ControlGroup; a failure at any step fails the whole lookup.
  int r = sd_bus_message_new_method_call(bus_, &rawCall, kService, kManagerPath, kManagerInterface, "GetUnitByPID");
  Message call(rawCall);
  // The user manager is never started by the bus: where it is not running
  // the bus says so at once, instead of trying to start the service file's
  // stand-in (Debian's runs /bin/false) while the caller waits.
  if (r >= 0) r = sd_bus_message_set_auto_start(call.get(), 0);
  if (r >= 0) r = sd_bus_message_append(call.get(), "u", static_cast<std::uint32_t>(pid));
  if (r < 0) return Failure<UnitOfProcess>(FromErrno(r, "GetUnitByPID"));
  SdBusError e;
  sd_bus_message* rawReply = nullptr;
  // A timeout of 0 makes sd-bus use the connection's method-call timeout set by
  // SetTimeoutMicroseconds.
  r = sd_bus_call(bus_, call.get(), 0, e.Get(), &rawReply);
  Message reply(rawReply);
  if (r < 0) return Failure<UnitOfProcess>(FromCall(e, r, "GetUnitByPID"));
  const char* path = nullptr;
  r = sd_bus_message_read(reply.get(), "o", &path);
  if (r < 0) return Failure<UnitOfProcess>(FromErrno(r, "GetUnitByPID reply"));

  BusResult<UnitOfProcess> result;
  result.value.objectPath = path;
  // The name is read back as the unit's Id rather than decoded from the object path.
  auto id = StringProperty(result.value.objectPath, kUnitInterface, "Id");
  if (!id.Ok()) return Failure<UnitOfProcess>(*id.error);
  result.value.name = id.value;
  auto group = ControlGroup(id.value);
  if (!group.Ok()) return Failure<UnitOfProcess>(*group.error);
  result.value.controlGroup = group.value;
  return result;
}

BusResult<std::uint64_t> SystemdUserManager::UnitNumber(std::string_view unitName, std::string_view property) {
  // The property name is copied into a std::string because a string_view need not end in a null
  // character.
  return NumberProperty(UnitObjectPath(unitName), TypeInterface(unitName).c_str(), std::string(property).c_str());
}

BusResult<std::uint64_t> SystemdUserManager::CpuWeight(std::string_view unitName) {
  return UnitNumber(unitName, "CPUWeight");
}

BusResult<std::uint64_t> SystemdUserManager::CpuQuotaPerSecUSec(std::string_view unitName) {
  return UnitNumber(unitName, "CPUQuotaPerSecUSec");
}

BusResult<std::string> SystemdUserManager::ControlGroup(std::string_view unitName) {
  return StringProperty(UnitObjectPath(unitName), TypeInterface(unitName).c_str(), "ControlGroup");
}

BusResult<std::string> SystemdUserManager::ActiveState(std::string_view unitName) {
  // ActiveState is read from the generic Unit interface for every unit type. A failure here is
  // what StartScope's wait treats as the unit being unloaded.
  return StringProperty(UnitObjectPath(unitName), kUnitInterface, "ActiveState");
}

BusStatus SystemdUserManager::SetUnitProperties(std::string_view unitName, bool runtime,
                                                const std::vector<UnitProperty>& properties) {
  sd_bus_message* rawCall = nullptr;
  int r = sd_bus_message_new_method_call(bus_, &rawCall, kService, kManagerPath, kManagerInterface,
                                         "SetUnitProperties");
  Message call(rawCall);
  // With runtime true, the change is not written to persistent unit configuration.
  if (r >= 0) r = sd_bus_message_append(call.get(), "sb", std::string(unitName).c_str(), runtime ? 1 : 0);
  if (r >= 0) r = AppendProperties(call.get(), properties);
  if (r < 0) return Failure<BusDone>(FromErrno(r, "SetUnitProperties"));
  SdBusError e;
  sd_bus_message* rawReply = nullptr;
  r = sd_bus_call(bus_, call.get(), 0, e.Get(), &rawReply);
  Message reply(rawReply);
  if (r < 0) return Failure<BusDone>(FromCall(e, r, "SetUnitProperties"));
  return {};
}

BusResult<std::string> SystemdUserManager::StartTransientUnit(std::string_view unitName,
                                                              const std::vector<UnitProperty>& properties) {
  sd_bus_message* rawCall = nullptr;
  int r = sd_bus_message_new_method_call(bus_, &rawCall, kService, kManagerPath, kManagerInterface,
                                         "StartTransientUnit");
  Message call(rawCall);
  // Job mode "fail" makes the start fail instead of replacing a conflicting job already queued.
  if (r >= 0) r = sd_bus_message_append(call.get(), "ss", std::string(unitName).c_str(), "fail");
  if (r >= 0) r = AppendProperties(call.get(), properties);
  // No auxiliary units.
  if (r >= 0) r = sd_bus_message_append(call.get(), "a(sa(sv))", 0);
  if (r < 0) return Failure<std::string>(FromErrno(r, "StartTransientUnit"));

  // Listen for the end of jobs before asking, as the job may end before the
  // answer is read; the manager sends JobRemoved to the client that queued it.
  std::map<std::string, std::string> ended;  // job path -> result
  // A lambda with no captures converts to the C handler type; the map travels as userdata. The
  // signal's fields are the job id, the job path, the unit and the result.
  const sd_bus_message_handler_t onJobRemoved = [](sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::uint32_t id = 0;
    const char* path = nullptr;
    const char* unit = nullptr;
    const char* result = nullptr;
    if (sd_bus_message_read(m, "uoss", &id, &path, &unit, &result) >= 0) {
      (*static_cast<std::map<std::string, std::string>*>(userdata))[path] = result;
    }
    return 0;
  };
  sd_bus_slot* rawSlot = nullptr;
  r = sd_bus_match_signal(bus_, &rawSlot, kService, kManagerPath, kManagerInterface, "JobRemoved", onJobRemoved,
                          &ended);
  // The slot is destroyed before ended on every return, so the match is removed while the map it
  // writes into still exists.
  SdBusSlotPtr slot(rawSlot);
  if (r < 0) return Failure<std::string>(FromErrno(r, "JobRemoved"));

  SdBusError e;
  sd_bus_message* rawReply = nullptr;
  r = sd_bus_call(bus_, call.get(), 0, e.Get(), &rawReply);
  Message reply(rawReply);
  if (r < 0) return Failure<std::string>(FromCall(e, r, "StartTransientUnit"));
  const char* jobPath = nullptr;
  r = sd_bus_message_read(reply.get(), "o", &jobPath);
  if (r < 0) return Failure<std::string>(FromErrno(r, "StartTransientUnit reply"));
  const std::string job = jobPath;

  // The wait for the job is bounded by the same timeout as the method calls, counted from the
  // moment the reply is read.
  const std::uint64_t deadline = Now() + timeoutUsec_;
  while (!ended.contains(job)) {
    r = sd_bus_process(bus_, nullptr);
    if (r < 0) return Failure<std::string>(FromErrno(r, "waiting for the start job"));
    // A positive result means a message was dispatched and more may be queued, so the loop
    // processes again before it waits.
    if (r > 0) continue;
    const std::uint64_t now = Now();
    if (now >= deadline) {
      return Failure<std::string>({"org.freedesktop.DBus.Error.Timeout",
                                   "the manager did not finish starting " + std::string(unitName) + " in time"});
    }
    // The wait is bounded by the time left before the deadline; an interrupted wait is simply
    // retried.
    r = sd_bus_wait(bus_, deadline - now);
    if (r < 0 && r != -EINTR) return Failure<std::string>(FromErrno(r, "waiting for the start job"));
  }
  BusResult<std::string> result;
  // The job result text, such as "done"; StartScope treats anything else as a failed start.
  result.value = ended[job];
  return result;
}

BusResult<std::string> SystemdUserManager::StartTransientScope(std::string_view unitName,
                                                               const std::vector<std::uint32_t>& pids,
                                                               std::string_view description, std::string_view slice,
                                                               std::optional<std::uint64_t> cpuQuotaPerSecUSec) {
  std::vector<UnitProperty> properties{
      {"PIDs", pids},
      {"Description", std::string(description)},
  };
  // A failed scope would otherwise stay loaded and refuse the next start
  // under the same name.
  properties.push_back({"CollectMode", std::string("inactive-or-failed")});
  // Without a slice, the manager places the scope in its default slice.
  if (!slice.empty()) properties.push_back({"Slice", std::string(slice)});
  // A quota given at start takes effect as the process is moved into the scope.
  if (cpuQuotaPerSecUSec) properties.push_back({"CPUQuotaPerSecUSec", *cpuQuotaPerSecUSec});
  return StartTransientUnit(unitName, properties);
}

BusStatus SystemdUserManager::StopUnit(std::string_view unitName) {
  SdBusError e;
  sd_bus_message* rawReply = nullptr;
  // Job mode "replace" lets the stop supersede a pending job for the unit.
  const int r = sd_bus_call_method(bus_, kService, kManagerPath, kManagerInterface, "StopUnit", e.Get(), &rawReply,
                                   "ss", std::string(unitName).c_str(), "replace");
  Message reply(rawReply);
  if (r < 0) return Failure<BusDone>(FromCall(e, r, "StopUnit"));
  return {};
}

BusStatus SystemdUserManager::ResetFailedUnit(std::string_view unitName) {
  SdBusError e;
  sd_bus_message* rawReply = nullptr;
  const int r = sd_bus_call_method(bus_, kService, kManagerPath, kManagerInterface, "ResetFailedUnit", e.Get(),
                                   &rawReply, "s", std::string(unitName).c_str());
  Message reply(rawReply);
  if (r < 0) return Failure<BusDone>(FromCall(e, r, "ResetFailedUnit"));
  return {};
}

BusResult<std::vector<std::string>> SystemdUserManager::ListUnitNames(std::string_view pattern) {
  sd_bus_message* rawCall = nullptr;
  int r = sd_bus_message_new_method_call(bus_, &rawCall, kService, kManagerPath, kManagerInterface,
                                         "ListUnitsByPatterns");
  Message call(rawCall);
  // The first array lists states to match, and empty means every state; the second holds the one
  // pattern.
  if (r >= 0) r = sd_bus_message_append(call.get(), "as", 0);
  if (r >= 0) r = sd_bus_message_append(call.get(), "as", 1, std::string(pattern).c_str());
  if (r < 0) return Failure<std::vector<std::string>>(FromErrno(r, "ListUnitsByPatterns"));
  SdBusError e;
  sd_bus_message* rawReply = nullptr;
  r = sd_bus_call(bus_, call.get(), 0, e.Get(), &rawReply);
  Message reply(rawReply);
  if (r < 0) return Failure<std::vector<std::string>>(FromCall(e, r, "ListUnitsByPatterns"));

  BusResult<std::vector<std::string>> result;
  // Each entry is a ten-field struct of which only the name is kept; text and path are reused as
  // sinks for the fields that are not kept.
  r = sd_bus_message_enter_container(reply.get(), 'a', "(ssssssouso)");
  // At the end of the array the read returns 0 and the loop stops; a negative result from the
  // enter or the read is reported below.
  while (r > 0) {
    const char* name = nullptr;
    const char* text = nullptr;
    const char* path = nullptr;
    std::uint32_t jobId = 0;
    r = sd_bus_message_read(reply.get(), "(ssssssouso)", &name, &text, &text, &text, &text, &text, &path, &jobId,
                            &text, &path);
    if (r > 0) result.value.emplace_back(name);
  }
  if (r < 0) return Failure<std::vector<std::string>>(FromErrno(r, "ListUnitsByPatterns reply"));
  return result;
}

}  // namespace platform::linux_impl
