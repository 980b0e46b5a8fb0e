// The system calls the program makes to the terminal and the file system, in
// one table. The program calls the functions below; tests swap an entry of
// the table (SystemCallsOverride) to make a call fail as a real machine
// sometimes does: EINTR, a short write, EIO, ENOSPC.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

namespace quobex::sys {

// Plain function pointers with no state of their own: a free function or a lambda without captures
// fits, a capturing lambda does not. A new member needs its entry at the same position in the
// initializer in system_calls.cpp; one added at the end without an entry there would be null.
struct SystemCalls {
  ssize_t (*read)(int fd, void* buffer, size_t count);
  // A replacement that returns -1 must set errno as well, since writeEvery picks between retry,
  // wait and failure by it. Returning 3 for a count of 10 plays a short write, and the next call
  // then asks for the remaining 7.
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  // The timeout is in milliseconds; -1 waits without limit, as write_all.cpp does when it has no
  // stop to watch.
  int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);
  // The C function takes its mode as an optional argument; a function pointer with a fixed
  // signature needs it every time.
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int directory, const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* info);
  int (*fsync)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*ftruncate)(int fd, off_t length);
  int (*rename)(const char* from, const char* to);
  int (*linkat)(int fromDirectory, const char* from, int toDirectory, const char* to, int flags);
  int (*unlink)(const char* path);
  int (*tcgetattr)(int fd, termios* modes);
  int (*tcsetattr)(int fd, int when, const termios* modes);
  int (*lstat)(const char* path, struct stat* info);
  int (*fstatat)(int directory, const char* path, struct stat* info, int flags);
  // The bytes come back without a closing zero, so the returned count is what tells where the path
  // ends.
  ssize_t (*readlink)(const char* path, char* buffer, size_t size);
  char* (*getcwd)(char* buffer, size_t size);
  // The argument is an int, so commands that take a pointer, such as the record locks, do not fit
  // this entry.
  int (*fcntl)(int fd, int command, int argument);
  int (*flock)(int fd, int operation);
  ssize_t (*flistxattr)(int fd, char* names, size_t size);
  int (*fallocate)(int fd, int mode, off_t offset, off_t length);
  ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
  // Leaves the descriptor's own position alone, unlike write; writeEvery uses it when it is given
  // an offset.
  ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
  int (*renameat)(int fromDirectory, const char* from, int toDirectory, const char* to);
  int (*unlinkat)(int directory, const char* path, int flags);
  // Failure is a null result, with its text in dlerror rather than errno.
  void* (*dlopen)(const char* file, int flags);
};

// The table in force: the machine's own calls unless a test replaced some.
SystemCalls& systemCalls();
// The machine's own calls.
const SystemCalls& realSystemCalls();

// Each wrapper looks the table up at the moment of the call, so a replaced entry counts from the
// next call on. Code that calls ::read directly goes past the table, and no test can make that
// call fail.
inline ssize_t read(int fd, void* buffer, size_t count) {
  return systemCalls().read(fd, buffer, count);
}
inline ssize_t write(int fd, const void* buffer, size_t count) {
  return systemCalls().write(fd, buffer, count);
}
inline int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  return systemCalls().poll(fds, count, timeoutMs);
}
// The default mode suits opening a file that exists. With O_CREAT the caller must pass one, or the
// new file gets no permission bits.
inline int open(const char* path, int flags, mode_t mode = 0) {
  return systemCalls().open(path, flags, mode);
}
inline int openat(int directory, const char* path, int flags, mode_t mode = 0) {
  return systemCalls().openat(directory, path, flags, mode);
}
inline int close(int fd) { return systemCalls().close(fd); }
inline int fstat(int fd, struct stat* info) { return systemCalls().fstat(fd, info); }
inline int fsync(int fd) { return systemCalls().fsync(fd); }
inline int fchmod(int fd, mode_t mode) { return systemCalls().fchmod(fd, mode); }
inline int fchown(int fd, uid_t owner, gid_t group) {
  return systemCalls().fchown(fd, owner, group);
}
inline int ftruncate(int fd, off_t length) { return systemCalls().ftruncate(fd, length); }
inline int rename(const char* from, const char* to) { return systemCalls().rename(from, to); }
inline int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
  return systemCalls().linkat(fromDirectory, from, toDirectory, to, flags);
}
inline int unlink(const char* path) { return systemCalls().unlink(path); }
inline int tcgetattr(int fd, termios* modes) { return systemCalls().tcgetattr(fd, modes); }
inline int tcsetattr(int fd, int when, const termios* modes) {
  return systemCalls().tcsetattr(fd, when, modes);
}
inline void* dlopen(const char* file, int flags) { return systemCalls().dlopen(file, flags); }

inline int lstat(const char* path, struct stat* info) { return systemCalls().lstat(path, info); }
inline int fstatat(int directory, const char* path, struct stat* info, int flags) {
  return systemCalls().fstatat(directory, path, info, flags);
}
inline ssize_t readlink(const char* path, char* buffer, size_t size) {
  return systemCalls().readlink(path, buffer, size);
}
inline char* getcwd(char* buffer, size_t size) { return systemCalls().getcwd(buffer, size); }
// The default serves commands that take no argument, such as F_GETFD; the entry still receives a
// 0.
inline int fcntl(int fd, int command, int argument = 0) {
  return systemCalls().fcntl(fd, command, argument);
}
inline int flock(int fd, int operation) { return systemCalls().flock(fd, operation); }
inline ssize_t flistxattr(int fd, char* names, size_t size) {
  return systemCalls().flistxattr(fd, names, size);
}
// Fails with -1 and errno, unlike posix_fallocate, which returns the error number itself.
inline int fallocate(int fd, int mode, off_t offset, off_t length) {
  return systemCalls().fallocate(fd, mode, offset, length);
}
inline ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return systemCalls().pread(fd, buffer, count, offset);
}
inline ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return systemCalls().pwrite(fd, buffer, count, offset);
}
inline int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  return systemCalls().renameat(fromDirectory, from, toDirectory, to);
}
inline int unlinkat(int directory, const char* path, int flags) {
  return systemCalls().unlinkat(directory, path, flags);
}

// Replaces the table for its lifetime (tests); the previous table comes back
// when it ends. Change entries through calls().
class SystemCallsOverride {
 public:
  // Saves the table in force, not the machine's own, so an override made inside another starts
  // from the outer one's entries.
  SystemCallsOverride() : saved_(systemCalls()) {}
  // Puts back every entry at once, whichever were changed. Nested overrides must end in reverse
  // order: if the outer one ended first, the inner one would afterwards bring the outer one's
  // replacements back.
  ~SystemCallsOverride() { systemCalls() = saved_; }
  // A copy would restore the same saved table a second time, at its own end, over whatever was in
  // force by then.
  SystemCallsOverride(const SystemCallsOverride&) = delete;
  SystemCallsOverride& operator=(const SystemCallsOverride&) = delete;
  // This is the shared table itself, not the saved copy. With a write entry that sets errno to EIO
  // and returns -1, for instance, writeAll returns EIO.
  SystemCalls& calls() { return systemCalls(); }

 private:
  SystemCalls saved_;
};

}  // namespace quobex::sys
