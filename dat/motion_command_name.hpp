#pragma once
// The names of the legacy motion commands, so model code can recognise attack moves by name.
#include <cstdint>
#include <string>

namespace ve {

// The name of the command's low 16 bits, or the whole command as "0x%08X" when it has none.
// Safe to call from any thread; the table is built once on first use.
std::string motionCommandName(uint32_t command);

}  // namespace ve
