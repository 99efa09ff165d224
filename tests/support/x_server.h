#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// An X server of a test's own, on a display number it picks itself, stopped with the object.
class XServer {
 public:
  // Starts the server of argv (its program and options, -displayfd added here) up to five times,
  // until xdpyinfo shows `expected` of it: other servers come and go on this machine, and one
  // may take the number between the server's choice and the connection. What the server says
  // goes to the file `errors`. Null when none started.
  static std::unique_ptr<XServer> Start(const std::vector<std::string>& argv,
                                        const std::string& expected, const std::string& errors);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N"
  const std::string& display() const { return display_; }

 private:
  XServer(const std::vector<std::string>& argv, const std::string& errors);

  pid_t pid_ = -1;
  std::string display_;
};

// Two monitors side by side on one desktop, as a machine with two screens has them: Xorg with
// its dummy video driver and two outputs, DUMMY0 of 1024 × 768 at the left and DUMMY1 of
// 912 × 500 at its right, a mode only DUMMY1 has.
class TwoOutputServer {
 public:
  // Why the server cannot run here (Xorg, its dummy driver or xdpyinfo missing); empty when it
  // can.
  static std::string WhyMissing();
  TwoOutputServer();

  // ":N", empty when the server did not start; Errors() then says why.
  std::string display() const { return server_ ? server_->display() : std::string(); }
  // What the server said on its standard error.
  std::string Errors() const;

 private:
  TempDir folder_;  // the server's configuration, log and errors
  std::unique_ptr<XServer> server_;
};
