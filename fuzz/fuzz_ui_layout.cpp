// A master property table followed by a UI layout, read one after the other from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "dat/dat_reader.hpp"
#include "dat/ui_layout.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ve::fuzz::checkParse(size, [&](ve::fuzz::HeapWatch&) {
    ve::DatReader r(data, size);
    const ve::MasterPropertyTable master = ve::readMasterProperty(r);
    (void)ve::readUiLayout(r, master);
  });
  return 0;
}
