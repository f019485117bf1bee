/*
 * Parses JSON through the library's SAX interface, with a ShapeGate counting every event.
 * BoundedSax passes an event to the library's own tree builder only after the gate allows it, and
 * CountingSax runs the gate without building anything. A callback returning false stops sax_parse
 * at once. The gate's refusal text then tells which limit was passed, and it stays empty when the
 * stop came from a syntax error. The templates are defined here and instantiated below for json
 * and ordered_json.
 */
#include "gamedata/bounded_json.hpp"

#include <vector>

namespace ve {

namespace {

// Counts a parse's depth, values and members per object against the limits; the first step
// past one fails with the refusal's text kept.
class ShapeGate {
 public:
  explicit ShapeGate(JsonLimits limits) : limits_(limits) {}

  // Every event counts as one value, containers and keys included: {"a": 1} uses three.
  bool value() {
    if (++values_ <= limits_.values) return true;
    refusal_ = "more than " + std::to_string(limits_.values) + " values";
    return false;
  }
  bool open() {
    // The check comes before the push, so with a depth of 64 the 65th nested container is refused.
    if (members_.size() >= limits_.depth) {
      refusal_ = "nested deeper than " + std::to_string(limits_.depth) + " levels";
      return false;
    }
    members_.push_back(0);
    return value();
  }
  // Pairs with a successful open, since a failed open stops the parse before any close.
  void close() { members_.pop_back(); }
  // Keys come only inside an object, so the innermost open container is the one counted.
  bool key(size_t bytes) {
    if (!value()) return false;
    if (++members_.back() > limits_.members) {
      refusal_ = "more than " + std::to_string(limits_.members) + " members in one object";
      return false;
    }
    // Key bytes add up over the whole text, whereas the member count restarts with each object.
    keyBytes_ += bytes;
    if (keyBytes_ <= limits_.keyBytes) return true;
    refusal_ = "more than " + std::to_string(limits_.keyBytes) + " bytes of keys";
    return false;
  }

  const std::string& refusal() const { return refusal_; }

 private:
  JsonLimits limits_;
  size_t values_ = 0;
  size_t keyBytes_ = 0;
  std::vector<size_t> members_;  // one entry per open container
  std::string refusal_;
};

// The library's own tree builder behind the gate, which stops the parse at the first value
// past a limit: the parser itself keeps its state on the heap, so stopping early bounds the work.
template <typename JsonType>
class BoundedSax {
 public:
  using Integer = typename JsonType::number_integer_t;
  using Unsigned = typename JsonType::number_unsigned_t;
  using Float = typename JsonType::number_float_t;
  using String = typename JsonType::string_t;
  using Binary = typename JsonType::binary_t;

  // The flag goes to the library's tree builder, which then either throws on a syntax error or
  // just returns false.
  BoundedSax(JsonType& root, JsonLimits limits, bool exceptions) : dom_(root, exceptions), gate_(limits) {}

  // The && keeps the builder from seeing anything the gate refused, so nothing past a limit is
  // built.
  bool null() { return gate_.value() && dom_.null(); }
  bool boolean(bool value) { return gate_.value() && dom_.boolean(value); }
  bool number_integer(Integer value) { return gate_.value() && dom_.number_integer(value); }
  bool number_unsigned(Unsigned value) { return gate_.value() && dom_.number_unsigned(value); }
  bool number_float(Float value, const String& text) { return gate_.value() && dom_.number_float(value, text); }
  bool string(String& value) { return gate_.value() && dom_.string(value); }
  bool binary(Binary& value) { return gate_.value() && dom_.binary(value); }
  bool key(String& value) { return gate_.key(value.size()) && dom_.key(value); }
  bool start_object(std::size_t size) { return gate_.open() && dom_.start_object(size); }
  bool end_object() {
    // Closing is never refused; the builder's own answer decides whether parsing goes on.
    gate_.close();
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return gate_.open() && dom_.start_array(size); }
  bool end_array() {
    gate_.close();
    return dom_.end_array();
  }
  template <typename Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

  // Empty when the stop was a syntax error rather than a limit.
  const std::string& refusal() const { return gate_.refusal(); }

 private:
  nlohmann::detail::json_sax_dom_parser<JsonType> dom_;
  ShapeGate gate_;
};

// The gate alone, for a check that keeps nothing of the text.
class CountingSax {
 public:
  using Json = nlohmann::json;

  explicit CountingSax(JsonLimits limits) : gate_(limits) {}

  bool null() { return gate_.value(); }
  bool boolean(bool) { return gate_.value(); }
  bool number_integer(Json::number_integer_t) { return gate_.value(); }
  bool number_unsigned(Json::number_unsigned_t) { return gate_.value(); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return gate_.value(); }
  bool string(Json::string_t&) { return gate_.value(); }
  bool binary(Json::binary_t&) { return gate_.value(); }
  bool key(Json::string_t& value) { return gate_.key(value.size()); }
  bool start_object(std::size_t) { return gate_.open(); }
  bool end_object() {
    gate_.close();
    return true;
  }
  bool start_array(std::size_t) { return gate_.open(); }
  bool end_array() {
    gate_.close();
    return true;
  }
  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

  const std::string& refusal() const { return gate_.refusal(); }

 private:
  ShapeGate gate_;
};

}  // namespace

template <typename JsonType>
JsonType parseBoundedJson(std::string_view text, JsonLimits limits) {
  JsonType result;
  BoundedSax<JsonType> sax(result, limits, true);
  // With exceptions on, syntax errors throw from inside the builder, so a false return here means
  // the gate refused.
  if (!JsonType::sax_parse(text, &sax)) {
    result = JsonType();  // frees what was built before the stop
    throw JsonLimitError(sax.refusal());
  }
  return result;
}

template <typename JsonType>
JsonType parseBoundedJsonOr(std::string_view text, std::string& refusal, JsonLimits limits) {
  // Cleared first, so on return an empty refusal with a discarded result means a syntax error.
  refusal.clear();
  JsonType result;
  BoundedSax<JsonType> sax(result, limits, false);
  if (!JsonType::sax_parse(text, &sax)) {
    refusal = sax.refusal();
    result = JsonType(JsonType::value_t::discarded);
  }
  return result;
}

std::string boundedJsonRefusal(std::string_view text, JsonLimits limits) {
  CountingSax sax(limits);
  // True only when the whole text was read within the limits.
  if (nlohmann::json::sax_parse(text, &sax)) return {};
  return sax.refusal();
}

// Only these two types can be used from other files, since the template bodies live here.
template nlohmann::json parseBoundedJson<nlohmann::json>(std::string_view, JsonLimits);
template nlohmann::ordered_json parseBoundedJson<nlohmann::ordered_json>(std::string_view, JsonLimits);
template nlohmann::json parseBoundedJsonOr<nlohmann::json>(std::string_view, std::string&, JsonLimits);
template nlohmann::ordered_json parseBoundedJsonOr<nlohmann::ordered_json>(std::string_view, std::string&,
                                                                            JsonLimits);

}  // namespace ve
