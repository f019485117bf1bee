#pragma once
// Request bodies and settings texts: compact JSON that never throws.
#include <nlohmann/json.hpp>
#include <string>

namespace ve {

// No spaces, no line feeds; object keys in the library's sorted order. Bytes that are not
// UTF-8 are replaced instead of throwing, since no server call may throw.
inline std::string compactJson(const nlohmann::json& doc) {
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ve
