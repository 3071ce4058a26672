#pragma once
// The HMAC key of a run, from where the command line says: a file or an environment
// variable, never the command line itself (other users can read it in the process list).
#include <memory>

#include "cli/CliOptions.h"
#include "digest/SecretBytes.h"

namespace ostrel {

// Nil when the options ask for no HMAC. Raises Exception with a message that names the file
// or variable (never the key) when it cannot be read, does not exist or is empty.
std::shared_ptr<const TSecretBytes> LoadHmacKey(const TCliOptions& Options);

}  // namespace ostrel
