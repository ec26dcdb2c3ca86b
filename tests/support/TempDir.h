// A real temporary folder for file tests, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "core/text/UNativeName.h"

class TTempDir {
 public:
  TTempDir() {
    std::random_device rd;
    Root = std::filesystem::temp_directory_path() /
           ("vostrel-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(Root);
  }
  // A folder of the caller's choice, emptied first, for runs that must see the same paths.
  explicit TTempDir(std::filesystem::path root) : Root(std::move(root)) {
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
    std::filesystem::create_directories(Root);
  }
  ~TTempDir() {
    // Tests take write access away from folders (on Windows: make files read-only); everything
    // inside must be removable again.
    const auto writable = [](const std::filesystem::path& entry) {
      std::error_code ignored;
      std::filesystem::permissions(entry, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    };
    std::error_code ec;
    writable(Root);
    for (auto it = std::filesystem::recursive_directory_iterator(
             Root, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code kind;
#ifdef _WIN32
      if (!it->is_symlink(kind)) writable(it->path());
#else
      if (it->is_directory(kind) && !it->is_symlink(kind)) writable(it->path());
#endif
    }
    std::filesystem::remove_all(Root, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder with its trailing separator, as a DOOM directory is held.
  std::string Dir() const { return NameOfPath(Root) + Separator; }
  std::string Path(std::string_view name) const { return Dir() + std::string(name); }

  // Writes the bytes exactly as given.
  std::string Write(std::string_view name, std::string_view bytes) const {
    const std::string path = Path(name);
    std::filesystem::create_directories(NativePath(path).parent_path());
    std::ofstream(NativePath(path), std::ios::binary) << bytes;
    return path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path Root;
#ifdef _WIN32
  static constexpr const char* Separator = "\\";
#else
  static constexpr const char* Separator = "/";
#endif
};
