// Opening an archive image written to a temporary file (DatFile maps files only), then reading the
// first of its entries. The image is rewritten in place for every input.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dat/dat_file.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

constexpr size_t kEntriesRead = 64;

struct ImageFile {
  ImageFile() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    std::string pattern = (folder / "ve_fuzz_archive_XXXXXX").string();
    fd = mkstemp(pattern.data());
    if (fd < 0) {
      std::perror("mkstemp");
      std::abort();
    }
    path = pattern;
  }
  ~ImageFile() {
    close(fd);
    std::filesystem::remove(path);
  }
  void write(const uint8_t* data, size_t size) const {
    if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
      std::perror("writing the archive image");
      std::abort();
    }
  }
  int fd = -1;
  std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ImageFile image;
  image.write(data, size);
  ve::fuzz::checkParse(size, [&](ve::fuzz::HeapWatch&) {
    const ve::DatFile file(image.path);
    size_t read = 0;
    for (const ve::DatEntry& entry : file.entries()) {
      if (read++ == kEntriesRead) break;
      try {
        (void)file.read(entry.id);
      } catch (const ve::DatError&) {
      }
    }
  });
  return 0;
}
