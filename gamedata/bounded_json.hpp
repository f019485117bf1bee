#pragma once
// The one reader of JSON texts from outside the program (rule and settings files, the saved
// login, every service reply): a nesting bound and a budget of values, checked while parsing,
// so nothing deep or huge is ever built. Every later step (copying, comparing, dump()) recurses
// as deep as the value, and a thread's stack ends long before a hostile text does.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ve {

// Far above any real file: the deepest rule file nests six levels.
inline constexpr size_t kJsonDepthLimit = 64;

struct JsonLimits {
  size_t depth = kJsonDepthLimit;
  size_t values = SIZE_MAX;  // scalars, keys, objects and arrays counted alike
};

// A text refused for its shape: "nested deeper than 64 levels" or "more than N values".
class JsonLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses `text` within `limits`. Throws JsonLimitError past a limit and the JSON library's
// parse error for a text that is not JSON.
template <typename JsonType = nlohmann::json>
JsonType parseBoundedJson(std::string_view text, JsonLimits limits = {});

// The same without exceptions: a discarded value when the text is not JSON or passes a limit,
// with the refusal's text in `refusal` for the second (left empty for the first).
template <typename JsonType = nlohmann::json>
JsonType parseBoundedJsonOr(std::string_view text, std::string& refusal, JsonLimits limits = {});

}  // namespace ve
