/*
 * Reads and writes whole files and keeps a process-wide record of the inputs. ReadWholeFile and
 * CheckInput both go through NoteRegularInput, which refuses whatever is not a regular file and
 * records the rest, and IsInput answers from that record. Entries are not removed, and a file
 * counts as an input only from the moment it is noted, so inputs must be noted before an output is
 * checked against them. Failures are thrown with the path in front, except in WriteAll, which
 * returns false.
 */
#include "tools/common/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

#include "tools/common/output_file.h"

namespace {

// "PATH: reason" when the file cannot be opened, "PATH: cannot read: reason" after.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(path + ": " + (what == "open" ? "" : "cannot " + what + ": ") +
                           SystemReason(error));
}

// Device and inode are kept as a pair because inode numbers are unique only within one file
// system. The lock lets several threads note and ask at once.
class NotedInputs {
 public:
  void Note(const struct stat& status) {
    const std::lock_guard lock(mutex_);
    files_.emplace(status.st_dev, status.st_ino);
  }
  bool Contains(const struct stat& status) {
    const std::lock_guard lock(mutex_);
    return files_.count({status.st_dev, status.st_ino}) > 0;
  }

 private:
  std::mutex mutex_;
  std::set<std::pair<dev_t, ino_t>> files_;
};

NotedInputs& Inputs() {
  // Created on the first call, so it is ready however early that comes.
  static NotedInputs inputs;
  return inputs;
}

// Closes a descriptor when it goes.
struct Descriptor {
  int value;
  // Runs on each way out, exceptions included. After a failed open the value is -1 and this close
  // merely fails, by which time Fail has already been handed errno.
  ~Descriptor() { ::close(value); }
};

}  // namespace

std::string SystemReason(int error) {
  std::string reason = std::strerror(error);
  // The system's texts start as sentences; in a message they follow a colon.
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' &&
      !(reason.size() > 1 && reason[1] >= 'A' && reason[1] <= 'Z')) {
    // "Permission denied" becomes "permission denied", while a text that opens with two capitals,
    // as an abbreviation does, is left alone.
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return reason;
}

void CheckFolder(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) Fail("open", path, errno);
  if (!S_ISDIR(status.st_mode)) throw std::runtime_error(path + ": not a folder");
}

std::string WhyNotRegular(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return {};
  if (S_ISDIR(status.st_mode)) return "is a folder";
  if (S_ISFIFO(status.st_mode)) return "is a named pipe, not a file";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "is a device, not a file";
  return "is not a regular file";
}

namespace {

void NoteRegularInput(const std::string& path, const struct stat& status) {
  if (const std::string why = WhyNotRegular(status); !why.empty()) {
    throw std::runtime_error(path + ": " + why);
  }
  // Reached only by regular files, so a refused path does not enter the record.
  Inputs().Note(status);
}

}  // namespace

void CheckInput(const std::string& path) {
  struct stat status;
  // Any failure of stat passes silently here, not just a missing file; the reader's own open then
  // has to report it.
  if (::stat(path.c_str(), &status) == 0) NoteRegularInput(path, status);
}

bool IsInput(const struct stat& status) { return Inputs().Contains(status); }

bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Goes on from the first byte not yet taken: if 4 of 10 are written, the next call offers the
    // remaining 6.
    const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a failure too, or the loop could go round forever.
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  // Not blocking, so that opening a named pipe does not wait for a writer before it is refused.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.value < 0) Fail("open", path, errno);
  struct stat status;
  // Asks the open descriptor, not the path, so the file checked and noted is the very one read,
  // even if the path is given to another file meanwhile.
  if (::fstat(file.value, &status) != 0) Fail("read", path, errno);
  NoteRegularInput(path, status);
  std::vector<std::uint8_t> bytes;
  // The size is where reading starts; a file that grows meanwhile is read to its end.
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.value, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("read", path, errno);
    // Only a read of nothing ends the loop, whatever size was reported; a file that has shrunk
    // simply gives fewer bytes.
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  OutputFile output(path);
  output.Write(bytes);
  // Not reached when Write throws, so an output that failed part way is not committed.
  output.Commit();
}
