// Process-wide state that a test changes, put back when the guard goes out of scope: the
// environment variables it names, and the current folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TScopedEnvironment {
 public:
  explicit TScopedEnvironment(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~TScopedEnvironment() {
    for (const auto& [name, value] : Saved) Set(name.c_str(), value);
  }
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

  // Sets a variable, or removes it for nothing.
  static void Set(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name, value ? value->c_str() : "");
#else
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
#endif
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

class TScopedCurrentPath {
 public:
  explicit TScopedCurrentPath(const std::filesystem::path& folder)
      : Previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~TScopedCurrentPath() {
    std::error_code ignored;
    std::filesystem::current_path(Previous, ignored);
  }
  TScopedCurrentPath(const TScopedCurrentPath&) = delete;
  TScopedCurrentPath& operator=(const TScopedCurrentPath&) = delete;

 private:
  std::filesystem::path Previous;
};
