#include "platform/secure_clear.hpp"

namespace ve {

void secureClear(std::string& text) {
  // Writes through a volatile pointer are not dropped as dead stores.
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

}  // namespace ve
