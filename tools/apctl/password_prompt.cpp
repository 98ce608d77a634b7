/*
 * Reads a password from the controlling terminal with echo switched off. EchoOff saves the
 * terminal's settings, clears ECHO while keeping ECHONL, and puts the saved settings back in its
 * destructor. PromptWithoutEcho opens /dev/tty, writes the prompt, and reads one byte at a time up
 * to the newline. The echo guard is destroyed before the descriptor is closed, so the settings are
 * restored on a descriptor that is still open.
 */
#include "tools/apctl/password_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace apctl {

namespace {

// Bytes past this limit are still read and dropped, so the whole typed line is used up.
constexpr std::size_t kMaxPassword = 256;

class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    // When the settings cannot be read, active_ stays false and the destructor leaves the terminal
    // alone.
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still echoes the Enter key, so output that follows starts on a fresh line.
    quiet.c_lflag |= ECHONL;
    // TCSAFLUSH drops any input typed before the prompt, so stray keystrokes do not become part of
    // the password.
    active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  bool active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::optional<std::string> PromptWithoutEcho(const std::string& prompt) {
  // A standard input that is not a terminal (piped or redirected) gets no prompt.
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> result;
  {
    EchoOff quiet(fd);
    // A failed or short write of the prompt leaves the result empty (nullopt).
    if (quiet.active() && ::write(fd, prompt.data(), prompt.size()) == static_cast<ssize_t>(prompt.size())) {
      std::string line;
      char c;
      for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of input or a read error ends the line; whatever was read so far, even nothing,
        // becomes the result.
        if (n <= 0 || c == '\n') break;
        if (line.size() < kMaxPassword) line += c;
      }
      result = std::move(line);
    }
  }
  ::close(fd);
  return result;
}

}  // namespace apctl
