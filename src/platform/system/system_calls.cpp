/*
 * Keeps two tables of function pointers for the wrappers in the header: a constant one whose
 * entries forward straight to the global functions, and a changeable copy of it that is in force.
 * The wrappers reach the changeable one through systemCalls(), so an assignment there redirects
 * the next call made anywhere in the process. The table has no lock, so change it only while no
 * other thread makes calls.
 */
#include "platform/system/system_calls.h"

#include <sys/file.h>
#include <sys/xattr.h>

#include <cstdio>

namespace quobex::sys {

namespace {

// Entries fill the members of SystemCalls by position, so both lists must keep the same order. The
// compiler catches only differing signatures: close and fsync both take one int, and exchanged
// they would still compile. The leading :: matters too, because a plain read here would find the
// sys::read wrapper, which comes back to this table without end.
constexpr SystemCalls kMachineCalls{
    [](int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); },
    [](int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); },
    [](pollfd* fds, nfds_t count, int timeoutMs) { return ::poll(fds, count, timeoutMs); },
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int directory, const char* path, int flags, mode_t mode) {
      return ::openat(directory, path, flags, mode);
    },
    [](int fd) { return ::close(fd); },
    [](int fd, struct stat* info) { return ::fstat(fd, info); },
    [](int fd) { return ::fsync(fd); },
    [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
    [](int fd, off_t length) { return ::ftruncate(fd, length); },
    [](const char* from, const char* to) { return ::rename(from, to); },
    [](int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
      return ::linkat(fromDirectory, from, toDirectory, to, flags);
    },
    [](const char* path) { return ::unlink(path); },
    [](int fd, termios* modes) { return ::tcgetattr(fd, modes); },
    [](int fd, int when, const termios* modes) { return ::tcsetattr(fd, when, modes); },
    [](const char* path, struct stat* info) { return ::lstat(path, info); },
    [](int directory, const char* path, struct stat* info, int flags) {
      return ::fstatat(directory, path, info, flags);
    },
    [](const char* path, char* buffer, size_t size) { return ::readlink(path, buffer, size); },
    [](char* buffer, size_t size) { return ::getcwd(buffer, size); },
    [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
    [](int fd, int operation) { return ::flock(fd, operation); },
    [](int fd, char* names, size_t size) { return ::flistxattr(fd, names, size); },
    [](int fd, int mode, off_t offset, off_t length) {
      return ::fallocate(fd, mode, offset, length);
    },
    [](int fd, void* buffer, size_t count, off_t offset) {
      return ::pread(fd, buffer, count, offset);
    },
    [](int fd, const void* buffer, size_t count, off_t offset) {
      return ::pwrite(fd, buffer, count, offset);
    },
    [](int fromDirectory, const char* from, int toDirectory, const char* to) {
      return ::renameat(fromDirectory, from, toDirectory, to);
    },
    [](int directory, const char* path, int flags) { return ::unlinkat(directory, path, flags); },
    [](const char* file, int flags) { return ::dlopen(file, flags); },
};

// Copied from a constant expression, so it is filled before any start-up code runs, even that of
// other source files.
SystemCalls table = kMachineCalls;

}  // namespace

SystemCalls& systemCalls() { return table; }

// A replacement that wants to pass some calls on takes them from here; through the sys wrappers it
// would call itself again.
const SystemCalls& realSystemCalls() { return kMachineCalls; }

}  // namespace quobex::sys
