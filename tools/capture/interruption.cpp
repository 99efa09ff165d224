/*
 * Turns three signals into a flag that is polled: the handler does nothing but set it, and each
 * new object clears it before installing the handler.
 */
#include "tools/capture/interruption.h"

#include <signal.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t requested = 0;
struct sigaction earlierInterrupt, earlierTermination, earlierHangUp;

extern "C" void Note(int) { requested = 1; }

}  // namespace

Interruption::Interruption() {
  requested = 0;
  struct sigaction note {};
  note.sa_handler = Note;
  sigemptyset(&note.sa_mask);
  // Lets a system call that can be restarted resume after the handler, so that a signal does not
  // fail it with EINTR.
  note.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &note, &earlierInterrupt);
  ::sigaction(SIGTERM, &note, &earlierTermination);
  ::sigaction(SIGHUP, &note, &earlierHangUp);
}

Interruption::~Interruption() {
  ::sigaction(SIGINT, &earlierInterrupt, nullptr);
  ::sigaction(SIGTERM, &earlierTermination, nullptr);
  ::sigaction(SIGHUP, &earlierHangUp, nullptr);
}

bool Interruption::Requested() { return requested != 0; }
