#include "platform/secure_clear.hpp"

namespace ve {

void secureClear(void* bytes, size_t size) {
  if (!bytes) return;
  // Writes through a volatile pointer are not dropped as dead stores.
  volatile char* p = static_cast<char*>(bytes);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void secureClear(std::string& text) {
  secureClear(text.data(), text.size());
  text.clear();
}

}  // namespace ve
