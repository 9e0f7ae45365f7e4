#pragma once

namespace qx {

// INT, TERM and HUP end the program through the common exit path, so the terminal is restored.
// The handlers only record the signal; the key waits notice it and throw program_exit.
void install_termination_handlers();
// The signal received, or 0.
int pending_termination_signal();
// Throws program_exit carrying the signal when one was received.
void throw_if_terminated();
// Ends the process by the signal with the default action, after the terminal was restored.
[[noreturn]] void reraise_termination_signal(int signal_number);

}  // namespace qx
