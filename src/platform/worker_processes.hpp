#pragma once

// Work done in child processes of this program, each with a pipe back to its parent. A library
// that holds one job per process (the circuit simulator holds one circuit) runs several jobs at
// once this way. A worker is a fork of the parent as it was when the worker started: it reads
// its input from the memory it was born with and sends its results as messages. Its standard
// streams go to /dev/null (the parent's screen is not its to write on); it leaves the terminal's
// process group, so that a key that interrupts the program stops the parent alone; and it dies
// with its parent. The parent stops and reaps every worker it started: none is left behind.

#include <sys/types.h>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The worker's end of its pipe.
class worker_channel {
 public:
  explicit worker_channel(int fd) : fd_(fd) {}
  // Sends one message whole; false when the parent no longer reads.
  bool send(std::string_view bytes);

 private:
  int fd_;
};

struct worker_event {
  enum class kind {
    message,  // the worker sent `bytes`
    ended,    // the worker is gone; `clean` when its work returned normally
  };
  kind what = kind::ended;
  std::size_t worker = 0;  // as `start` numbered it
  std::string bytes;
  bool clean = false;
  std::string reason;  // how an unclean end came about: "exit status 1", "signal 11"
};

class worker_processes {
 public:
  worker_processes() = default;
  ~worker_processes();
  worker_processes(const worker_processes&) = delete;
  worker_processes& operator=(const worker_processes&) = delete;

  // Starts `work` in a child process of its own; the child ends when `work` returns (or throws,
  // which is an unclean end). The worker's number, or none with `why` when no process could be
  // started.
  std::optional<std::size_t> start(const std::function<void(worker_channel&)>& work,
                                   std::string& why);

  // The next message or end of any worker, waiting at most `timeout` for one; none when the time
  // passed first or no worker is running. The messages of one worker come in the order it sent
  // them, and its end after them.
  std::optional<worker_event> next(std::chrono::milliseconds timeout);

  // Workers started and not yet ended.
  std::size_t running() const;

  // Stops the worker at once (its messages not yet read are dropped) and reaps it.
  void stop(std::size_t worker);
  void stop_all();

 private:
  struct child {
    pid_t pid = -1;
    int fd = -1;  // the read end of its pipe; -1 once it has ended
    std::string buffer;
  };
  void collect(child& c, std::size_t index);
  void reap(std::size_t index, bool killed);

  std::vector<child> children_;
  std::vector<worker_event> ready_;
};

}  // namespace qx
