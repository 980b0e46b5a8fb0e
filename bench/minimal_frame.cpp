// The smallest program of the kind, for reference: takes the terminal in raw
// mode, writes a frame read from a file in one write, waits for one key and
// gives the terminal back. Only the C library, no buffering of its own.
//
//   minimal_frame FRAME-FILE
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  static char frame[65536];
  const int file = open(argv[1], O_RDONLY);
  if (file < 0) return 1;
  const ssize_t size = read(file, frame, sizeof frame);
  close(file);
  if (size <= 0) return 1;
  termios saved{};
  if (tcgetattr(1, &saved) != 0) return 1;
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(1, TCSADRAIN, &raw);
  if (write(1, frame, static_cast<size_t>(size)) != size) return 1;
  char key = 0;
  if (read(0, &key, 1) < 0) return 1;
  tcsetattr(1, TCSADRAIN, &saved);
  return write(1, "\x1b[0m", 4) == 4 ? 0 : 1;
}
