/*
 * The message is converted once, at construction, so what() has no work left that could fail while
 * an error is handled. Handlers choose by type: catching EStreamError also takes EFOpenError, by
 * way of EFileStreamError.
 */
#pragma once
// The base exception, which carries its message as text, and the run-time layer's family of
// exceptions derived from it.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "rtl/Types.h"

namespace ostrel {

class Exception : public std::exception {
 public:
  explicit Exception(String message);
  // The pointer is into this object and dies with it.
  const char* what() const noexcept override { return FWhat.c_str(); }
  const String& Message() const { return FMessage; }

 private:
  // Must stay declared before FWhat, whose initializer reads it after the constructor's argument
  // has been moved from.
  String FMessage;
  std::string FWhat;  // UTF-8 copy for what()
};

// Inherits the base's constructors, so Base must already be defined above.
#define OSTREL_EXCEPTION(Name, Base)   \
  class Name : public Base {           \
   public:                             \
    using Base::Base;                  \
  };

OSTREL_EXCEPTION(EConvertError, Exception)
OSTREL_EXCEPTION(EArgumentException, Exception)
OSTREL_EXCEPTION(EArgumentNilException, EArgumentException)
OSTREL_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
OSTREL_EXCEPTION(EListError, Exception)
OSTREL_EXCEPTION(EEncodingError, Exception)
OSTREL_EXCEPTION(EStreamError, Exception)
OSTREL_EXCEPTION(EFileStreamError, EStreamError)
OSTREL_EXCEPTION(EFOpenError, EFileStreamError)
OSTREL_EXCEPTION(EFCreateError, EFileStreamError)
OSTREL_EXCEPTION(EReadError, EStreamError)
OSTREL_EXCEPTION(EWriteError, EStreamError)

class EOSError : public Exception {
 public:
  // The code does not enter the message text by itself.
  EOSError(String message, int32_t errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  int32_t ErrorCode;
};

}  // namespace ostrel
