// The scheduler readers on fixture trees and on this process.
#include "platform/linux/limits/LinuxSchedulerStats.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

namespace platform::linux_impl {
namespace {

// Creates the parent directories first, because the fixture paths nest several levels below the
// temporary root.
void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

TEST(LinuxSchedulerStats, ParsesSchedstatAndPressure) {
  // Of the three numbers, the first two are kept: time run and time waited on the run queue, in
  // nanoseconds.
  EXPECT_EQ(ParseSchedstat("5361000 12000 7\n"), (SchedulerStats::ThreadTimes{5361000, 12000}));
  EXPECT_EQ(ParseSchedstat("0 0 0"), (SchedulerStats::ThreadTimes{0, 0}));
  // Empty text, fewer than three fields, a non-number, a negative field or a line break among the
  // fields all give nothing.
  for (const char* bad : {"", "12", "x 1 2", "12 y 3", "-1 2 3", "12\n3 4"}) {
    EXPECT_FALSE(ParseSchedstat(bad)) << bad;
  }

  // Only the line whose keyword is exactly "some" is used, wherever it comes, and only its total=
  // value. A "some" line without total=, or with a non-numeric or negative total, fails.
  EXPECT_EQ(ParseCpuSomeTotal("some avg10=97.86 avg60=64.46 avg300=22.28 total=85530060\n"
                              "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n"),
            85530060u);
  EXPECT_EQ(ParseCpuSomeTotal("full avg10=0.00 avg60=0.00 avg300=0.00 total=3\n"
                              "some avg10=0.00 avg60=0.00 avg300=0.00 total=0"),
            0u);
  for (const char* bad : {"", "full avg10=0.00 total=3\n", "some avg10=1.00\n", "some total=12x\n",
                          "some avg10=0.00 total=-4\n", "something total=5\n"}) {
    EXPECT_FALSE(ParseCpuSomeTotal(bad)) << bad;
  }
}

TEST(LinuxSchedulerStats, ReadsEveryThreadOfAFixtureTree) {
  tarvelo::testing::TempDir root;
  // The fixture mirrors /proc: <pid>/task/<tid>/schedstat for each thread, and pressure/cpu at the
  // root.
  Write(root.File("321/task/321/schedstat"), "1000 200 3\n");
  Write(root.File("321/task/322/schedstat"), "5000 700 9\n");
  Write(root.File("321/task/323/schedstat"), "garbage\n");   // passed over
  std::filesystem::create_directories(root.File("321/task/324"));  // ended while read
  std::filesystem::create_directories(root.File("400/task"));      // no thread left
  Write(root.File("pressure/cpu"), "some avg10=1.00 avg60=0.50 avg300=0.10 total=4242\nfull total=0\n");

  LinuxSchedulerStats stats(root.Path());
  // Threads whose schedstat is garbage or missing are left out of the map instead of failing the
  // process. An empty task directory, an absent pid and pid 0 give nothing.
  EXPECT_EQ(stats.TimesOf(321),
            (SchedulerStats::ProcessTimes{{321, {1000, 200}}, {322, {5000, 700}}}));
  EXPECT_FALSE(stats.TimesOf(400));
  EXPECT_FALSE(stats.TimesOf(999)) << "gone";
  EXPECT_FALSE(stats.TimesOf(0));
  EXPECT_EQ(stats.CpuSomeStallUs(), 4242u);
  // CpuSomeStallUs reads the file on every call, so a new total shows up at once.
  Write(root.File("pressure/cpu"), "some avg10=1.00 avg60=0.50 avg300=0.10 total=5000\n");
  EXPECT_EQ(stats.CpuSomeStallUs(), 5000u) << "read afresh";

  tarvelo::testing::TempDir bare;
  EXPECT_FALSE(LinuxSchedulerStats(bare.Path()).CpuSomeStallUs()) << "no pressure accounting";

  // NowNs must not go backwards between two reads.
  const std::uint64_t a = stats.NowNs();
  EXPECT_LE(a, stats.NowNs());
}

TEST(LinuxSchedulerStats, ReadsThisProcessOnTheRealSystem) {
  if (::access("/proc/self/schedstat", R_OK) != 0) GTEST_SKIP() << "the kernel keeps no schedstat";
  // The kernel brings a thread's run time up to date when the thread is
  // switched out or yields: a test process not yet switched out since it
  // started can read 0.
  ::sched_yield();
  LinuxSchedulerStats stats;
  const auto times = stats.TimesOf(static_cast<ProcessId>(::getpid()));
  ASSERT_TRUE(times);
  // The map is keyed by thread id, and the main thread's id equals the process id.
  ASSERT_TRUE(times->count(static_cast<std::uint32_t>(::getpid())));
  EXPECT_GT(times->at(static_cast<std::uint32_t>(::getpid())).runNs, 0u) << "this thread has run";
}

}  // namespace
}  // namespace platform::linux_impl
