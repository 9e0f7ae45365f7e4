#pragma once

#include <memory>

namespace qx {

// INT, TERM, HUP and QUIT end the program through the common exit path, so the terminal is
// restored.
// The handlers only record the signal; the key waits notice it and throw program_exit.
void install_termination_handlers();
// A write that reaches the file-size limit of the session fails with its error, to be reported
// and its temporary file removed, instead of killing the program part of the way through a file.
void fail_writes_at_the_file_size_limit();
// The signal received, or 0.
int pending_termination_signal();
// Throws program_exit carrying the signal when one was received.
void throw_if_terminated();
// While it lives, INT, TERM and HUP are recorded as the dialogue's handlers record them (for
// pending_termination_signal), but a read or write they interrupt goes on, so that output is
// never cut off in the middle of a line; the handlers before it are put back when it ends.
class termination_watch {
 public:
  termination_watch();
  ~termination_watch();
  termination_watch(const termination_watch&) = delete;
  termination_watch& operator=(const termination_watch&) = delete;

 private:
  struct saved_actions;
  std::unique_ptr<saved_actions> saved_;
};

// Ends the process by the signal with the default action, after the terminal was restored.
[[noreturn]] void reraise_termination_signal(int signal_number);

}  // namespace qx
