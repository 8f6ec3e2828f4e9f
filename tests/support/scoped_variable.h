#pragma once
// An environment variable set (or removed) for one scope, for the POSIX tests
// of what the program reads from the environment.

#include <stdlib.h>

#include <optional>
#include <string>

namespace tavelloq::test_support {

class ScopedVariable {
  public:
    // `value` null (or nullopt) removes the variable for the scope.
    ScopedVariable(const char* name, const char* value)
        : ScopedVariable(name, value ? std::optional<std::string>(value) : std::nullopt) {}
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        Put(value);
    }
    ~ScopedVariable() { Put(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void Put(const std::optional<std::string>& value) {
        value ? ::setenv(name_, value->c_str(), 1) : ::unsetenv(name_);
    }

    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace tavelloq::test_support
