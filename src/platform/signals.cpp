#include "platform/signals.hpp"

#include <csignal>
#include <cstdlib>
#include <iterator>

#include "platform/program_exit.hpp"

namespace qx {
namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void record_signal(int signal_number) {
  g_signal = signal_number;
}

}  // namespace

void install_termination_handlers() {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // Ctrl-\ at the terminal: the same end, then the signal's own (a core file where the session
  // keeps them), with the terminal given back first.
  sigaction(SIGQUIT, &action, nullptr);
  // A printer pipe whose command has gone must give a failed write, not kill the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a design file or printer file that reaches the file-size limit of the session:
  // the write fails and is reported, instead of the program being killed mid-dialogue.
  fail_writes_at_the_file_size_limit();
}

void fail_writes_at_the_file_size_limit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

struct termination_watch::saved_actions {
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction before[std::size(kSignals)]{};
};

termination_watch::termination_watch() : saved_(std::make_unique<saved_actions>()) {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(saved_actions::kSignals); ++i)
    sigaction(saved_actions::kSignals[i], &action, &saved_->before[i]);
}

termination_watch::~termination_watch() {
  for (std::size_t i = 0; i < std::size(saved_actions::kSignals); ++i)
    sigaction(saved_actions::kSignals[i], &saved_->before[i], nullptr);
}

int pending_termination_signal() {
  return g_signal;
}

void throw_if_terminated() {
  if (g_signal != 0) throw program_exit(128 + g_signal, g_signal);
}

void reraise_termination_signal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);
}

}  // namespace qx
