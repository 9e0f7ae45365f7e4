#include "platform/signals.hpp"

#include <csignal>
#include <cstdlib>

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
  // A printer pipe whose command has gone must give a failed write, not kill the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a design file or printer file that reaches the file-size limit of the session:
  // the write fails and is reported, instead of the program being killed mid-dialogue.
  std::signal(SIGXFSZ, SIG_IGN);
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
