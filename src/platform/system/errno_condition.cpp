/*
 * Groups errno values into the coarser conditions of the output channel, many to one. It reads
 * only its argument, so a caller has to pick up errno before another call changes it.
 */
#include "platform/system/errno_condition.h"

#include <cerrno>

namespace quobex {

DeviceCondition conditionOfErrno(int error) {
  switch (error) {
    case ETXTBSY:
    case EBUSY:
    // EWOULDBLOCK has the same value on Linux; a case of its own would not compile.
    case EAGAIN:
      return DeviceCondition::Locked;
    case EROFS:
      return DeviceCondition::WriteProtected;
    case ENXIO:
    case ENODEV:
      return DeviceCondition::InvalidUnit;
    case ENOMEDIUM:
      return DeviceCondition::NoMedium;
    case EMEDIUMTYPE:
      return DeviceCondition::UnknownMedium;
    case EIO:
      return DeviceCondition::MediumFault;
    case ENOSPC:
    case EDQUOT:
    // Also what a write beyond the file size limit returns while SIGXFSZ is ignored.
    case EFBIG:
      return DeviceCondition::DiskFull;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return DeviceCondition::PathNotFound;
    case ENAMETOOLONG:
      return DeviceCondition::NameTooLong;
    case EACCES:
    case EPERM:
    case EISDIR:
      return DeviceCondition::AccessDenied;
    case EMFILE:
    case ENFILE:
      return DeviceCondition::NoFreeHandle;
    case ENOMEM:
      return DeviceCondition::OutOfMemory;
    default:
      return DeviceCondition::OtherSystemError;
  }
}

}  // namespace quobex
