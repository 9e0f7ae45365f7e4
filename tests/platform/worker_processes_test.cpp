// Work in child processes: messages in the order sent, a clean and an unclean end told apart,
// several workers at once, and a stopped worker gone, leaving no process behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/worker_processes.hpp"

namespace qx {
namespace {

using namespace std::chrono_literals;

// Every event until every worker has ended (at most ten seconds).
std::vector<worker_event> drain(worker_processes& workers) {
  std::vector<worker_event> events;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (workers.running() > 0 && std::chrono::steady_clock::now() < deadline)
    if (auto e = workers.next(100ms)) events.push_back(*e);
  return events;
}

TEST(WorkerProcesses, MessagesArriveInOrderAndThenTheEnd) {
  worker_processes workers;
  std::string why;
  // A large message too: more than a pipe holds at once.
  std::string large(300000, 'x');
  auto w = workers.start(
      [&](worker_channel& channel) {
        channel.send("first");
        channel.send("");
        channel.send(large);
      },
      why);
  ASSERT_TRUE(w) << why;
  std::vector<worker_event> events = drain(workers);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].bytes, "first");
  EXPECT_EQ(events[1].bytes, "");
  EXPECT_EQ(events[2].bytes, large);
  EXPECT_EQ(events[3].what, worker_event::kind::ended);
  EXPECT_TRUE(events[3].clean);
  EXPECT_EQ(events[3].worker, *w);
}

TEST(WorkerProcesses, OneWaitGivesAMessageWholeThatCameInManyReads) {
  worker_processes workers;
  std::string why;
  std::string large(1000000, 'y');
  ASSERT_TRUE(workers.start([&](worker_channel& channel) { channel.send(large); }, why)) << why;
  auto e = workers.next(10s);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->what, worker_event::kind::message);
  EXPECT_EQ(e->bytes, large);
}

TEST(WorkerProcesses, AnExceptionOrADeathIsAnUncleanEnd) {
  worker_processes workers;
  std::string why;
  auto thrower = workers.start([](worker_channel&) { throw std::runtime_error("no"); }, why);
  auto killed = workers.start([](worker_channel&) { ::raise(SIGKILL); }, why);
  ASSERT_TRUE(thrower && killed) << why;
  for (const worker_event& e : drain(workers)) {
    ASSERT_EQ(e.what, worker_event::kind::ended);
    EXPECT_FALSE(e.clean);
    EXPECT_EQ(e.reason, e.worker == *thrower ? "exit status 1" : "signal 9");
  }
}

TEST(WorkerProcesses, SeveralAtOnceAndAStoppedOneLeavesNothingBehind) {
  worker_processes workers;
  std::string why;
  // Each worker tells its own process id, then the slow one waits far longer than the test.
  auto tell = [](worker_channel& channel) { channel.send(std::to_string(::getpid())); };
  auto a = workers.start(tell, why);
  auto b = workers.start(tell, why);
  auto slow = workers.start(
      [](worker_channel& channel) {
        channel.send(std::to_string(::getpid()));
        std::this_thread::sleep_for(60s);
      },
      why);
  ASSERT_TRUE(a && b && slow) << why;
  std::set<std::size_t> ended;
  pid_t slow_pid = 0;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while ((ended.size() < 2 || slow_pid == 0) && std::chrono::steady_clock::now() < deadline) {
    auto e = workers.next(100ms);
    if (!e) continue;
    if (e->what == worker_event::kind::ended) ended.insert(e->worker);
    if (e->what == worker_event::kind::message && e->worker == *slow)
      slow_pid = static_cast<pid_t>(std::stol(e->bytes));
  }
  EXPECT_EQ(ended, (std::set<std::size_t>{*a, *b}));
  ASSERT_GT(slow_pid, 0);
  EXPECT_EQ(workers.running(), 1u);
  auto begin = std::chrono::steady_clock::now();
  workers.stop(*slow);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
  EXPECT_EQ(workers.running(), 0u);
  // Reaped: no such process any more, not even a zombie.
  EXPECT_EQ(::kill(slow_pid, 0), -1);
  EXPECT_FALSE(workers.next(10ms));
}

TEST(WorkerProcesses, TheDestructorStopsEveryWorker) {
  pid_t pid = 0;
  {
    worker_processes workers;
    std::string why;
    ASSERT_TRUE(workers.start(
        [](worker_channel& channel) {
          channel.send(std::to_string(::getpid()));
          std::this_thread::sleep_for(60s);
        },
        why));
    auto e = workers.next(5000ms);
    ASSERT_TRUE(e);
    pid = static_cast<pid_t>(std::stol(e->bytes));
  }
  EXPECT_EQ(::kill(pid, 0), -1);
}

}  // namespace
}  // namespace qx
