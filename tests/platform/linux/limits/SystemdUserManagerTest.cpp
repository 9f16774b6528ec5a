/*
 * Tests the D-Bus client for the user's systemd manager against FakeSystemdManager on a private
 * bus that each test starts itself. The fixture starts the bus, puts the fake on it and opens a
 * client at the bus's address, in that order. Without a bus the tests are skipped, or fail when
 * InCi reports a continuous integration run. The tests cover unit lookup by pid, typed property
 * reads and writes, starting, listing and stopping a transient scope, and error names and messages
 * coming back. One test checks that a missing manager is reported at once, without the bus
 * activating anything.
 */
#include "support/MissingInCi.h"
#include "platform/linux/limits/SystemdUserManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/FakeSystemdManager.h"
#include "support/PrivateBus.h"

namespace {

using platform::linux_impl::SystemdUserManager;
using platform::linux_impl::UnitProperty;
using tarvelo::testing::FakeSystemdManager;
using tarvelo::testing::FakeUnit;
using tarvelo::testing::PrivateBus;

using ::tarvelo::testing::InCi;

// A private bus, the stand-in on it and a client connected to it.
class SystemdUserManagerTest : public ::testing::Test {
 protected:
  // The fake's readiness is asserted before the client opens, so a broken fake is reported as such
  // and not as a client failure.
  void SetUp() override {
    if (!bus.Started()) {
      if (InCi()) FAIL() << bus.Error();
      GTEST_SKIP() << bus.Error();
    }
    fake = std::make_unique<FakeSystemdManager>(bus.Address());
    ASSERT_TRUE(fake->Ready()) << fake->Error();
    auto opened = SystemdUserManager::OpenAddress(bus.Address());
    // opened.value is moved out only after Ok(); on failure, error carries the message.
    ASSERT_TRUE(opened.Ok()) << opened.error->message;
    client = std::move(opened.value);
  }

  PrivateBus bus;
  std::unique_ptr<FakeSystemdManager> fake;
  std::unique_ptr<SystemdUserManager> client;
};

TEST_F(SystemdUserManagerTest, FindsTheUnitOfAProcessAndReadsItsWeight) {
  // The unit holds pids 4242 and 4243, so either one finds it, and CPUWeight 250 is what CpuWeight
  // reads back.
  fake->AddUnit({"app-org.example.Editor-42.scope", "/user.slice/app.slice/app-org.example.Editor-42.scope", "active",
                 {4242, 4243}, {{"CPUWeight", 250}}, {}});

  const auto unit = client->UnitOfPid(4243);
  ASSERT_TRUE(unit.Ok()) << unit.error->message;
  EXPECT_EQ(unit.value.name, "app-org.example.Editor-42.scope");
  EXPECT_EQ(unit.value.controlGroup, "/user.slice/app.slice/app-org.example.Editor-42.scope");
  // The client must build a unit's object path exactly as UnitObjectPath does from its name.
  EXPECT_EQ(unit.value.objectPath, SystemdUserManager::UnitObjectPath("app-org.example.Editor-42.scope"));

  const auto weight = client->CpuWeight(unit.value.name);
  ASSERT_TRUE(weight.Ok());
  EXPECT_EQ(weight.value, 250u);

  // A pid that no unit holds comes back with the manager's NoUnitForPID error name.
  const auto none = client->UnitOfPid(9999);
  ASSERT_FALSE(none.Ok());
  EXPECT_EQ(none.error->name, "org.freedesktop.systemd1.NoUnitForPID");
}

TEST_F(SystemdUserManagerTest, SendsPropertiesWithTheirTypes) {
  fake->AddUnit({"app-x.scope", "/app-x.scope", "active", {77}, {}, {}});
  // The weight is spelt as std::uint64_t so the property variant holds that type; true reaches the
  // fake as runtime.
  ASSERT_TRUE(client->SetUnitProperties("app-x.scope", true, {{"CPUWeight", std::uint64_t{400}}}).Ok());

  // The last argument, 200'000, is sent as CPUQuotaPerSecUSec: 200000 microseconds of CPU per
  // second, a 20 % quota.
  auto started = client->StartTransientScope("tarvelo-limit-77.scope", {77}, "Tarvelo CPU limit of x (77)",
                                             "tarvelo.slice", 200'000);
  ASSERT_TRUE(started.Ok()) << started.error->message;
  // StartTransientScope waits for the start job to end and returns its result string.
  EXPECT_EQ(started.value, "done") << "the start job's result, once it has ended";

  const auto set = fake->CallsOf("SetUnitProperties");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].unit, "app-x.scope");
  EXPECT_TRUE(set[0].runtime);
  EXPECT_EQ(client->CpuWeight("app-x.scope").value, 400u);

  const auto start = fake->CallsOf("StartTransientUnit");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].unit, "tarvelo-limit-77.scope");
  // Properties are gathered by name so their order does not matter. std::get throws if one was
  // sent with another type.
  std::map<std::string, platform::linux_impl::UnitPropertyValue> props;
  for (const UnitProperty& p : start[0].properties) props[p.name] = p.value;
  EXPECT_EQ(std::get<std::vector<std::uint32_t>>(props.at("PIDs")), std::vector<std::uint32_t>{77});
  EXPECT_EQ(std::get<std::string>(props.at("Description")), "Tarvelo CPU limit of x (77)");
  EXPECT_EQ(std::get<std::string>(props.at("Slice")), "tarvelo.slice");
  EXPECT_EQ(std::get<std::uint64_t>(props.at("CPUQuotaPerSecUSec")), 200'000u);

  EXPECT_EQ(client->CpuQuotaPerSecUSec("tarvelo-limit-77.scope").value, 200'000u);
  // Once the scope is started it holds pid 77, so UnitOfPid finds the scope instead of
  // app-x.scope, and the glob lists only the scope.
  EXPECT_EQ(client->UnitOfPid(77).value.name, "tarvelo-limit-77.scope");
  const auto listed = client->ListUnitNames("tarvelo-*.scope");
  ASSERT_TRUE(listed.Ok());
  EXPECT_EQ(listed.value, std::vector<std::string>{"tarvelo-limit-77.scope"});

  // After StopUnit the fake no longer knows the unit.
  ASSERT_TRUE(client->StopUnit("tarvelo-limit-77.scope").Ok());
  EXPECT_FALSE(fake->Unit("tarvelo-limit-77.scope"));
}

TEST_F(SystemdUserManagerTest, ARefusalComesBackWithItsNameAndMessage) {
  fake->AddUnit({"app-x.scope", "/app-x.scope", "active", {77}, {}, {}});
  // Refuse makes the fake answer SetUnitProperties with this D-Bus error, which the client must
  // pass on unchanged.
  fake->Refuse("SetUnitProperties", "org.freedesktop.DBus.Error.AccessDenied", "Permission denied");
  const auto status = client->SetUnitProperties("app-x.scope", true, {{"CPUWeight", std::uint64_t{400}}});
  ASSERT_FALSE(status.Ok());
  EXPECT_EQ(status.error->name, "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_EQ(status.error->message, "Permission denied");
  // Stopping a unit the fake does not know fails as well.
  EXPECT_FALSE(client->StopUnit("nothing.scope").Ok());
}

// A session bus without a user manager, whose service file would start
// something under the manager's name (Debian's runs /bin/false): asking for a
// unit must not start it and wait for it, but fail at once.
TEST(SystemdUserManagerNotRunning, TheBusStartsNothingForTheQuestion) {
  // Activating the manager's name would run this script, which leaves a marker file and sleeps;
  // the marker's absence shows that nothing was activated.
  tarvelo::testing::TempDir services;
  const std::string started = services.File("started");
  const std::string program = services.File("manager.sh");
  tarvelo::testing::WriteFile(program, "#!/bin/sh\ntouch '" + started + "'\nexec sleep 5\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  tarvelo::testing::WriteFile(services.File("org.freedesktop.systemd1.service"),
                              "[D-BUS Service]\nName=org.freedesktop.systemd1\nExec=" + program + "\n");
  PrivateBus bus(services.Path());
  if (!bus.Started()) {
    if (InCi()) FAIL() << bus.Error();
    GTEST_SKIP() << bus.Error();
  }
  auto opened = SystemdUserManager::OpenAddress(bus.Address());
  ASSERT_TRUE(opened.Ok()) << opened.error->message;
  // 3 seconds, shorter than the script's 5 second sleep, bounds the test should the call wait on
  // an activation.
  opened.value->SetTimeoutMicroseconds(3'000'000);

  const auto unit = opened.value->UnitOfPid(::getpid());
  ASSERT_FALSE(unit.Ok());
  // NameHasNoOwner is what the bus answers when a call names an unowned name without activating
  // it.
  EXPECT_EQ(unit.error->name, "org.freedesktop.DBus.Error.NameHasNoOwner");
  EXPECT_FALSE(std::filesystem::exists(started));
}

TEST(SystemdUserManagerNoBus, AnAddressWithoutABusIsAnError) {
  // The socket path lies under a directory that does not exist, so connecting fails with a
  // non-empty message.
  const auto opened = SystemdUserManager::OpenAddress("unix:path=/nonexistent/tarvelo/bus");
  ASSERT_FALSE(opened.Ok());
  EXPECT_FALSE(opened.error->message.empty());
}

}  // namespace
