#pragma once
// Setting and removing environment variables in tests, on POSIX and Windows alike.
#include <cstdlib>
#include <string>

namespace ostrel::test_support {

inline void SetEnv(const std::string& Name, const std::string& Value) {
#ifdef _WIN32
  _putenv_s(Name.c_str(), Value.c_str());
#else
  ::setenv(Name.c_str(), Value.c_str(), 1);
#endif
}

inline void UnsetEnv(const std::string& Name) {
#ifdef _WIN32
  _putenv_s(Name.c_str(), "");  // an empty value removes the variable
#else
  ::unsetenv(Name.c_str());
#endif
}

}  // namespace ostrel::test_support
