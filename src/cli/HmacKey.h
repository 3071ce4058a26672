#pragma once
// The HMAC key of a run, from where the command line says: a file or an environment
// variable, never the command line itself (other users can read it in the process list).
#include <memory>

#include "cli/CliOptions.h"
#include "digest/SecretBytes.h"

namespace ostrel {

// Nil when the options ask for no HMAC. A key file is read to its end (a pipe, /dev/stdin and
// /proc files too), up to 1 MiB; a variable's value is wiped from the process's environment
// once read. One line break at the end (LF, CR LF or CR) is not part of either key. The
// process is not dumpable while the key is read and held. Raises Exception with a message
// that names the file or variable (never the key) when it cannot be read, does not exist, is
// too large or is empty.
std::shared_ptr<const TSecretBytes> LoadHmacKey(const TCliOptions& Options);

}  // namespace ostrel
