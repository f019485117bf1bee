// readStringTable on arbitrary bytes: it either returns or throws DatError, within the heap bound.
#include <cstddef>
#include <cstdint>

#include "dat/dat_reader.hpp"
#include "dat/font_records.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ve::fuzz::checkParse(size, [&](ve::fuzz::HeapWatch&) {
    ve::DatReader r(data, size);
    (void)ve::readStringTable(r);
  });
  return 0;
}
