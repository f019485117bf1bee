// readRegion on arbitrary bytes: it either returns or throws DatError, within the heap bound.
#include <cstddef>
#include <cstdint>

#include "dat/region.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ve::fuzz::checkParse(size, [&](ve::fuzz::HeapWatch&) { (void)ve::readRegion({data, size}); });
  return 0;
}
