#pragma once
// The clone snapshot's text form: kept as a character's last build, posted with a run
// result and returned by the game service in its Pit list.
#include <string>
#include <string_view>

#include "gamedata/bounded_json.hpp"
#include "gamedata/clone_snapshot.hpp"
#include "gamedata/record_json.hpp"

namespace ve {

// Compact JSON with the keys in their fixed order.
std::string cloneSnapshotToJson(const CloneSnapshot& snapshot);

// True with `out` replaced; false on any error (a text past `limits` included) with `out`
// untouched. Never throws.
bool parseCloneSnapshot(std::string_view text, CloneSnapshot& out, JsonLimits limits = {});
// The same from a value already read (an element of a service reply).
bool readCloneSnapshot(const OrderedJson& value, CloneSnapshot& out);

}  // namespace ve
