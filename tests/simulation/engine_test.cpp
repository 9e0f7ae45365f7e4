// The in-process simulator: runs, failures with the simulator's own words, halting, cancelling,
// deadlines, and one run at a time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "simulation/ngspice_engine.hpp"

namespace qx::simulation {
namespace {

using ::testing::HasSubstr;

#define SKIP_WITHOUT_SIMULATOR()                                             \
  do {                                                                       \
    std::string why;                                                         \
    if (!simulator_available(&why)) GTEST_SKIP() << "no simulator: " << why; \
  } while (false)

// A 1 kOhm / 1 uF low-pass charged from 1 V at t = 0: v(b) = 1 − exp(−t / 1 ms).
std::string rc_deck(double stop_time) {
  return "* rc\n"
         "V1 a 0 DC 1\n"
         "R1 a b 1k\n"
         "C1 b 0 1u ic=0\n"
         ".tran 1e-05 " +
         std::to_string(stop_time) + " 0 1e-05 uic\n.end\n";
}

// A .spiceinit in the working folder (a design folder that came from elsewhere) is not run when
// the simulator starts: its "shell" command would run any program.
TEST(Engine, TheWorkingFoldersSpiceinitIsNotRun) {
  SKIP_WITHOUT_SIMULATOR();
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/qx-spiceinit-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const fs::path marker = folder / "ran";
  std::ofstream(folder / ".spiceinit")
      << "* from elsewhere\nshell touch " << marker.string() << "\n";
  const std::string command = "cd '" + folder.string() + "' && '" + QX_SIMULATOR_START_PROBE + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(marker)) << "the working folder's .spiceinit was run";
  // The probe ran where it was started: no folder of the simulator's is left behind.
  fs::remove_all(folder);
}

TEST(Engine, RunsANetlistAndReadsItsVectors) {
  SKIP_WITHOUT_SIMULATOR();
  run_outcome r = run_netlist(rc_deck(0.005), {"time", "b", "nosuch"}, nullptr, {});
  ASSERT_EQ(r.status, run_status::finished) << r.message;
  EXPECT_EQ(r.message, "");
  ASSERT_TRUE(r.vectors.count("time"));
  ASSERT_TRUE(r.vectors.count("b"));
  EXPECT_FALSE(r.vectors.count("nosuch"));
  EXPECT_NEAR(r.vectors["time"].back(), 0.005, 1e-12);
  // After 5 time constants: 1 − exp(−5) = 0.993262.
  EXPECT_NEAR(r.vectors["b"].back(), 0.993262, 1e-3);
}

TEST(Engine, ARefusedNetlistFailsWithTheSimulatorsOwnMessage) {
  SKIP_WITHOUT_SIMULATOR();
  run_outcome r = run_netlist("* bad\nX1 a b nosuch\n.tran 1u 10u\n.end\n", {"time"}, nullptr, {});
  EXPECT_EQ(r.status, run_status::failed);
  EXPECT_THAT(r.message, HasSubstr("nosuch"));
  // The simulator is still fit for the next run.
  EXPECT_EQ(run_netlist(rc_deck(0.001), {"time"}, nullptr, {}).status, run_status::finished);
}

TEST(Engine, ARunThatCannotBeSolvedFailsAndTheNextOneRuns) {
  SKIP_WITHOUT_SIMULATOR();
  // Two sources forcing one node to different voltages: no solution.
  run_outcome r = run_netlist("* clash\nV1 a 0 DC 1\nV2 a 0 DC 2\nR1 a 0 1k\n.tran 1u 10u\n.end\n",
                              {"time"}, nullptr, {});
  EXPECT_EQ(r.status, run_status::failed);
  EXPECT_FALSE(r.message.empty());
  EXPECT_EQ(run_netlist(rc_deck(0.001), {"time"}, nullptr, {}).status, run_status::finished);
}

// Halts the run once it has passed `halt_at` seconds.
class halting_observer : public run_observer {
 public:
  explicit halting_observer(double halt_at) : halt_at_(halt_at) {}
  void vectors(const std::vector<std::string>& names) override {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == "time") time_ = static_cast<int>(i);
    named = !names.empty();
  }
  bool point(const std::vector<double>& values) override {
    ++points;
    return time_ >= 0 && values[static_cast<std::size_t>(time_)] > halt_at_;
  }
  bool named = false;
  int points = 0;

 private:
  double halt_at_;
  int time_ = -1;
};

TEST(Engine, AnObserverHaltsTheRun) {
  SKIP_WITHOUT_SIMULATOR();
  halting_observer halt(0.001);
  run_outcome r = run_netlist(rc_deck(10), {"time", "b"}, &halt, {});
  EXPECT_EQ(r.status, run_status::halted);
  EXPECT_TRUE(halt.named);
  EXPECT_GT(halt.points, 10);
  ASSERT_TRUE(r.vectors.count("time"));
  EXPECT_GT(r.vectors["time"].back(), 0.001);
  EXPECT_LT(r.vectors["time"].back(), 1.0);
}

TEST(Engine, CancellingStopsARunPromptly) {
  SKIP_WITHOUT_SIMULATOR();
  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  auto begin = std::chrono::steady_clock::now();
  run_limits limits;
  limits.cancel = &cancel;
  run_outcome r = run_netlist(rc_deck(1000), {"time"}, nullptr, limits);
  canceller.join();
  EXPECT_EQ(r.status, run_status::cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST(Engine, ADeadlineEndsARun) {
  SKIP_WITHOUT_SIMULATOR();
  run_limits limits;
  limits.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  run_outcome r = run_netlist(rc_deck(1000), {"time"}, nullptr, limits);
  EXPECT_EQ(r.status, run_status::timed_out);
}

TEST(Engine, TwoCallersAreServedOneAfterTheOther) {
  SKIP_WITHOUT_SIMULATOR();
  run_outcome a, b;
  std::thread first([&] { a = run_netlist(rc_deck(0.002), {"time", "b"}, nullptr, {}); });
  std::thread second([&] { b = run_netlist(rc_deck(0.003), {"time", "b"}, nullptr, {}); });
  first.join();
  second.join();
  ASSERT_EQ(a.status, run_status::finished);
  ASSERT_EQ(b.status, run_status::finished);
  EXPECT_NEAR(a.vectors["time"].back(), 0.002, 1e-12);
  EXPECT_NEAR(b.vectors["time"].back(), 0.003, 1e-12);
  EXPECT_NEAR(b.vectors["b"].back(), 1 - std::exp(-3.0), 1e-3);
}

void program_handler(int) {}

TEST(Engine, TheProgramsSignalHandlersStayInPlace) {
  SKIP_WITHOUT_SIMULATOR();
  struct sigaction mine {
  }, before{}, after{};
  mine.sa_handler = program_handler;
  sigemptyset(&mine.sa_mask);
  sigaction(SIGINT, &mine, &before);
  run_netlist(rc_deck(0.001), {"time"}, nullptr, {});
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, program_handler);
  sigaction(SIGINT, &before, nullptr);
}

}  // namespace
}  // namespace qx::simulation
