#pragma once

// SIGINT, SIGTERM and SIGHUP end the program as the user's Esc or closing the window does, at
// every stage: once one has come, StopRequested holds and StopSignalFd turns readable for good,
// so that windows report a close and toolkits that wait on descriptors (the dialog, the message
// box) wake and end. Caught before SDL starts its video, which then leaves these signals alone;
// a child the process forks inherits the handling and simply ends.
void CatchStopSignals();
bool StopRequested();
// -1 until CatchStopSignals has run.
int StopSignalFd();
