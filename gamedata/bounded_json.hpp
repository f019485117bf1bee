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
// Far above any real object (a record's widest, its item levels, holds one member per owned
// item). Records are read in insertion order, where each new key scans the ones before it: a
// single wide object costs the square of its width.
inline constexpr size_t kJsonMembersLimit = 2048;

struct JsonLimits {
  size_t depth = kJsonDepthLimit;
  size_t values = SIZE_MAX;  // scalars, keys, objects and arrays counted alike
  size_t members = kJsonMembersLimit;  // per object
  size_t keyBytes = SIZE_MAX;          // every key's bytes together
};

// Texts from the game service, a reply and each text that arrives inside one (a character's kept
// build): far above any real one (the longest, a full clone list, holds some tens of thousands of
// values and some tens of kilobytes of keys), far below what would stall a frame or hold the
// worker for long (records are read in insertion order, where each key is compared with those
// before it).
inline constexpr JsonLimits kReplyLimits{
    .depth = kJsonDepthLimit, .values = 250000, .members = kJsonMembersLimit, .keyBytes = size_t{1} << 20};

// A text refused for its shape: "nested deeper than 64 levels", "more than N values",
// "more than N members in one object" or "more than N bytes of keys".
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

// What parseBoundedJsonOr would refuse `text` for, found by counting alone: nothing is built.
// Empty when the text is within `limits` or is not JSON at all.
std::string boundedJsonRefusal(std::string_view text, JsonLimits limits = {});

}  // namespace ve
