// Helpers shared by the fuzz targets.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace tarvel {

// Ends the run when a property does not hold: libFuzzer reports the abort as
// a crash and keeps the input.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The path of a file that belongs to this process alone, in a folder of its
// own removed on a normal exit. The folder is under $TMPDIR, else in /dev/shm
// when it can be written: saving syncs the file, which is slow on a disk.
inline const std::string& ScratchFile() {
  static const struct Folder {
    Folder() {
      const char* base = std::getenv("TMPDIR");
      if (base == nullptr || *base == '\0')
        base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
      std::string pattern = std::string(base) + "/tarvel-fuzz-XXXXXX";
      if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        std::abort();
      }
      path = pattern;
      file = path + "/input";
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
    std::string file;
  } folder;
  return folder.file;
}

// Replaces the scratch file's bytes and returns its path.
inline const std::string& WriteScratchFile(std::string_view bytes) {
  const std::string& path = ScratchFile();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(out.good(), "the scratch file can be written");
  return path;
}

}  // namespace tarvel
