#include "platform/worker_processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "platform/safe_file.hpp"

namespace qx {
namespace {

// A message on the pipe: its length as four bytes, least significant first, then its bytes.
constexpr std::size_t frame_header = 4;
constexpr std::size_t read_chunk = 65536;

// The signals whose handlers the program installs for itself: a worker takes the default
// action for them, so that it never restores a terminal that is its parent's.
constexpr std::array<int, 7> program_signals = {SIGINT, SIGTERM, SIGHUP, SIGSEGV,
                                                SIGFPE, SIGBUS,  SIGQUIT};

// What a child does before its work: it leaves the terminal's process group, dies with its
// parent, takes the default action on the program's signals, and writes nowhere but its pipe.
void become_worker(pid_t parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);  // the parent went before the request could count
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : program_signals)
    sigaction(signal, &action, nullptr);
  action.sa_handler = SIG_IGN;  // a parent gone makes a write fail, not kill
  sigaction(SIGPIPE, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO) close(null);
  }
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

bool worker_channel::send(std::string_view bytes) {
  const auto size = static_cast<std::uint32_t>(bytes.size());
  char header[frame_header];
  for (std::size_t i = 0; i < frame_header; ++i)
    header[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return write_all(fd_, std::string_view(header, frame_header)) && write_all(fd_, bytes);
}

worker_processes::~worker_processes() {
  stop_all();
}

std::optional<std::size_t> worker_processes::start(const std::function<void(worker_channel&)>& work,
                                                   std::string& why) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    why = std::string("no pipe for a worker process: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    why = std::string("no worker process could be started: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    for (const child& c : children_)
      if (c.fd >= 0) close(c.fd);
    become_worker(parent);
    worker_channel channel(fds[1]);
    int status = 0;
    try {
      work(channel);
    } catch (...) {
      status = 1;
    }
    close(fds[1]);
    _exit(status);
  }
  close(fds[1]);
  child c;
  c.pid = pid;
  c.fd = fds[0];
  children_.push_back(std::move(c));
  return children_.size() - 1;
}

void worker_processes::collect(child& c, std::size_t index) {
  while (c.buffer.size() >= frame_header) {
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < frame_header; ++i)
      size |= static_cast<std::uint32_t>(static_cast<unsigned char>(c.buffer[i])) << (8 * i);
    if (c.buffer.size() < frame_header + size) return;
    worker_event e;
    e.what = worker_event::kind::message;
    e.worker = index;
    e.bytes = c.buffer.substr(frame_header, size);
    c.buffer.erase(0, frame_header + size);
    ready_.push_back(std::move(e));
  }
}

void worker_processes::reap(std::size_t index, bool killed) {
  child& c = children_[index];
  if (c.pid < 0) return;
  if (killed) kill(c.pid, SIGKILL);
  int status = 0;
  while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.pid = -1;
  c.buffer.clear();
  if (killed) return;
  worker_event e;
  e.what = worker_event::kind::ended;
  e.worker = index;
  e.clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!e.clean) e.reason = describe_status(status);
  ready_.push_back(std::move(e));
}

std::optional<worker_event> worker_processes::next(std::chrono::milliseconds timeout) {
  // A worker's message may come in pieces (its header and its bytes are two writes): a piece
  // that completes nothing is waited past, until a whole message or an end, or the time is up.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (ready_.empty()) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      if (children_[i].fd < 0) continue;
      fds.push_back({children_[i].fd, POLLIN, 0});
      owners.push_back(i);
    }
    if (fds.empty()) return std::nullopt;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int ready =
        poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      child& c = children_[owners[k]];
      char chunk[read_chunk];
      ssize_t n;
      do {
        n = ::read(c.fd, chunk, sizeof chunk);
      } while (n < 0 && errno == EINTR);
      if (n > 0) {
        c.buffer.append(chunk, static_cast<std::size_t>(n));
        collect(c, owners[k]);
      } else {
        // The worker closed its pipe: it has ended, whole messages before it.
        reap(owners[k], false);
      }
    }
    if (ready_.empty() && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
  }
  worker_event e = std::move(ready_.front());
  ready_.erase(ready_.begin());
  return e;
}

std::size_t worker_processes::running() const {
  std::size_t count = 0;
  for (const child& c : children_)
    if (c.pid >= 0) ++count;
  return count;
}

void worker_processes::stop(std::size_t worker) {
  if (worker >= children_.size()) return;
  reap(worker, true);
  std::vector<worker_event> kept;
  for (worker_event& e : ready_)
    if (e.worker != worker) kept.push_back(std::move(e));
  ready_ = std::move(kept);
}

void worker_processes::stop_all() {
  for (std::size_t i = 0; i < children_.size(); ++i)
    reap(i, true);
  ready_.clear();
}

}  // namespace qx
