#include "support/x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/process.h"

extern char** environ;

XServer::XServer(const std::vector<std::string>& argv, const std::string& errors) {
  int ready[2];
  if (::pipe(ready) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<std::string> arguments = argv;
  arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(ready[1])});
  std::vector<char*> args;
  for (std::string& argument : arguments) args.push_back(argument.data());
  args.push_back(nullptr);
  if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  // The number is written once the server takes connections, and its line end by a write of
  // its own: a read may give the number alone, or only part of it.
  std::string number;
  char byte = 0;
  while (pid_ > 0 && number.size() < 16) {
    const ssize_t got = ::read(ready[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == '\n') break;
    number += byte;
  }
  ::close(ready[0]);
  if (byte == '\n' && !number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

std::unique_ptr<XServer> XServer::Start(const std::vector<std::string>& argv,
                                        const std::string& expected, const std::string& errors) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::unique_ptr<XServer> server(new XServer(argv, errors));
    if (server->display().empty()) continue;
    const ProcessResult info = RunProcess({"xdpyinfo", "-display", server->display()});
    if (info.exitStatus == 0 && info.output.find(expected) != std::string::npos) return server;
  }
  return nullptr;
}

namespace {

// The dummy driver has sixteen outputs; those with a monitor section that enables them are on
// from the start, each in its preferred mode, placed as the section says.
constexpr const char* kTwoOutputConfig = R"(
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 16384
  Option "Monitor-DUMMY0" "left"
  Option "Monitor-DUMMY1" "right"
EndSection
Section "Monitor"
  Identifier "left"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Option "PreferredMode" "1024x768"
EndSection
Section "Monitor"
  Identifier "right"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "912x500" 30.0 912 936 1024 1120 500 503 513 520 -hsync +vsync
  Option "PreferredMode" "912x500"
  Option "RightOf" "DUMMY0"
  Option "Enable" "true"
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "left"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1936 768
  EndSubSection
EndSection
)";

// The server itself rather than Debian's Xorg.wrap, where that is there: the wrapper lets only
// console users start a server, and where it gives it root rights the server takes no
// configuration file by its absolute path.
std::string XorgProgram() {
  constexpr const char* kServer = "/usr/lib/xorg/Xorg";
  return ::access(kServer, X_OK) == 0 ? kServer : "Xorg";
}

}  // namespace

std::string TwoOutputServer::WhyMissing() {
  if (XorgProgram() == "Xorg" && !HaveProgram("Xorg")) {
    return "Xorg missing (xserver-xorg-video-dummy)";
  }
  if (!HaveProgram("xdpyinfo")) return "xdpyinfo missing (x11-utils)";
  const ProcessResult path = RunProcess({XorgProgram(), "-showDefaultModulePath"});
  std::string modules = path.output + path.errors;
  modules = modules.substr(0, modules.find('\n'));
  std::error_code error;
  if (!std::filesystem::exists(modules + "/drivers/dummy_drv.so", error)) {
    return "Xorg's dummy video driver missing (xserver-xorg-video-dummy)";
  }
  return {};
}

TwoOutputServer::TwoOutputServer() {
  const std::string config = folder_.path() + "/two-outputs.conf";
  std::ofstream(config) << kTwoOutputConfig;
  // An empty folder of configuration snippets, so that the machine's own do not apply.
  std::filesystem::create_directory(folder_.path() + "/conf.d");
  server_ = XServer::Start(
      {XorgProgram(), "-config", config, "-configdir", folder_.path() + "/conf.d", "-logfile",
       folder_.path() + "/log", "-noreset", "-nolisten", "tcp", "-quiet"},
      "dimensions:    1936x768 pixels", folder_.path() + "/errors");
}

std::string TwoOutputServer::Errors() const {
  std::ifstream log(folder_.path() + "/errors");
  std::stringstream text;
  text << log.rdbuf();
  return text.str();
}
