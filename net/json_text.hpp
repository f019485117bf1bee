#pragma once
// Request bodies and settings texts are written by the one compact JSON writer of the records.
#include "gamedata/record_json.hpp"
