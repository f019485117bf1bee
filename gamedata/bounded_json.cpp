#include "gamedata/bounded_json.hpp"

namespace ve {

namespace {

// The library's own tree builder behind a gate that stops the parse at the first value past
// a limit: the parser itself keeps its state on the heap, so stopping early bounds the work.
template <typename JsonType>
class BoundedSax {
 public:
  using Integer = typename JsonType::number_integer_t;
  using Unsigned = typename JsonType::number_unsigned_t;
  using Float = typename JsonType::number_float_t;
  using String = typename JsonType::string_t;
  using Binary = typename JsonType::binary_t;

  BoundedSax(JsonType& root, JsonLimits limits, bool exceptions) : dom_(root, exceptions), limits_(limits) {}

  bool null() { return counted() && dom_.null(); }
  bool boolean(bool value) { return counted() && dom_.boolean(value); }
  bool number_integer(Integer value) { return counted() && dom_.number_integer(value); }
  bool number_unsigned(Unsigned value) { return counted() && dom_.number_unsigned(value); }
  bool number_float(Float value, const String& text) { return counted() && dom_.number_float(value, text); }
  bool string(String& value) { return counted() && dom_.string(value); }
  bool binary(Binary& value) { return counted() && dom_.binary(value); }
  bool key(String& value) { return counted() && dom_.key(value); }
  bool start_object(std::size_t size) { return opened() && dom_.start_object(size); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return opened() && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <typename Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

  const std::string& refusal() const { return refusal_; }

 private:
  bool counted() {
    if (++values_ <= limits_.values) return true;
    refusal_ = "more than " + std::to_string(limits_.values) + " values";
    return false;
  }
  bool opened() {
    if (++depth_ > limits_.depth) {
      refusal_ = "nested deeper than " + std::to_string(limits_.depth) + " levels";
      return false;
    }
    return counted();
  }

  nlohmann::detail::json_sax_dom_parser<JsonType> dom_;
  JsonLimits limits_;
  size_t depth_ = 0;
  size_t values_ = 0;
  std::string refusal_;
};

}  // namespace

template <typename JsonType>
JsonType parseBoundedJson(std::string_view text, JsonLimits limits) {
  JsonType result;
  BoundedSax<JsonType> sax(result, limits, true);
  if (!JsonType::sax_parse(text, &sax)) {
    result = JsonType();  // frees what was built before the stop
    throw JsonLimitError(sax.refusal());
  }
  return result;
}

template <typename JsonType>
JsonType parseBoundedJsonOr(std::string_view text, std::string& refusal, JsonLimits limits) {
  refusal.clear();
  JsonType result;
  BoundedSax<JsonType> sax(result, limits, false);
  if (!JsonType::sax_parse(text, &sax)) {
    refusal = sax.refusal();
    result = JsonType(JsonType::value_t::discarded);
  }
  return result;
}

template nlohmann::json parseBoundedJson<nlohmann::json>(std::string_view, JsonLimits);
template nlohmann::ordered_json parseBoundedJson<nlohmann::ordered_json>(std::string_view, JsonLimits);
template nlohmann::json parseBoundedJsonOr<nlohmann::json>(std::string_view, std::string&, JsonLimits);
template nlohmann::ordered_json parseBoundedJsonOr<nlohmann::ordered_json>(std::string_view, std::string&,
                                                                            JsonLimits);

}  // namespace ve
