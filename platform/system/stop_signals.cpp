/*
 * Turns a signal into something a wait can see: the handler sets a flag and writes one byte to a
 * pipe, which nothing here reads, so the descriptor stays readable.
 */
#include "platform/system/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t requested = 0;
int pipeEnds[2] = {-1, -1};
pid_t catcher = 0;

void Note(int) {
  // A forked child (a toolkit's helper) has nothing to finish.
  if (::getpid() != catcher) ::_exit(0);
  if (requested == 0) {
    requested = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  }
}

}  // namespace

void CatchStopSignals() {
  if (catcher != 0) return;
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // Set before any handler is installed, since Note ends a process whose id differs from it.
  catcher = ::getpid();
  struct sigaction note {};
  note.sa_handler = Note;
  sigemptyset(&note.sa_mask);
  note.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &note, nullptr);
}

bool StopRequested() { return requested != 0; }

int StopSignalFd() { return pipeEnds[0]; }
