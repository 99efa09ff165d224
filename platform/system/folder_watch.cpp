// FolderWatch over inotify: one watch for each folder of the tree, added as folders appear.
#include "platform/system/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

namespace {

constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                  IN_MOVE_SELF;

class InotifyFolderWatch final : public FolderWatch {
 public:
  InotifyFolderWatch(int descriptor, std::filesystem::path root)
      : descriptor_(descriptor), root_(std::move(root)) {}
  ~InotifyFolderWatch() override { ::close(descriptor_); }
  InotifyFolderWatch(const InotifyFolderWatch&) = delete;
  InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

  // Watches the folder and every folder below it; false when the folder itself cannot be.
  bool WatchTree(const std::filesystem::path& folder) {
    const int watch = Watch(folder);
    if (watch < 0) return false;
    if (folder == root_) rootWatch_ = watch;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_directory(error)) Watch(it->path());
    }
    return true;
  }

  bool Changed() override {
    bool changed = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
      if (got <= 0) break;  // EAGAIN: nothing more for now
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        changed = true;
        if (event->wd == rootWatch_ && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
          rootLost_ = true;
        }
        const auto folder = folders_.find(event->wd);
        if (folder != folders_.end() && (event->mask & IN_ISDIR) != 0 &&
            (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 && event->len > 0) {
          WatchTree(folder->second / event->name);
        }
      }
    }
    if (rootLost_) changed |= WatchAgain();
    return changed;
  }

 private:
  int Watch(const std::filesystem::path& folder) {
    const int watch = ::inotify_add_watch(descriptor_, folder.c_str(), kEvents | IN_ONLYDIR);
    if (watch >= 0) folders_[watch] = folder;
    return watch;
  }

  // The folder was removed or moved away: its watches are dropped (those of a tree moved
  // elsewhere would go on reporting it), and once a folder of its name is there again it is
  // watched afresh, which is a change. Looked for at every call, as nothing tells of it.
  bool WatchAgain() {
    if (!folders_.empty()) {
      for (const auto& [watch, folder] : folders_) ::inotify_rm_watch(descriptor_, watch);
      folders_.clear();
      rootWatch_ = -1;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(root_, error) || !WatchTree(root_)) return false;
    rootLost_ = false;
    return true;
  }

  int descriptor_;
  std::filesystem::path root_;
  int rootWatch_ = -1;
  bool rootLost_ = false;
  std::map<int, std::filesystem::path> folders_;
};

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::Create(const std::string& folder, std::string& error) {
  const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) {
    error = std::string("cannot watch files: ") + std::strerror(errno);
    return nullptr;
  }
  auto watch = std::make_unique<InotifyFolderWatch>(descriptor, folder);
  if (!watch->WatchTree(folder)) {
    error = "cannot watch " + folder + ": " + std::strerror(errno);
    return nullptr;
  }
  return watch;
}
