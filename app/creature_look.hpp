#pragma once
// A creature type's look from the legacy records: the garment table's part and texture swaps
// for its model and a palette recoloured by its template and shade.
#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "gamedata/rule_tables.hpp"
#include "render/model_overrides.hpp"

namespace ve {

// False when the creature has neither a palette nor a clothing table (baked as it stands);
// true when overrides hold its look.
bool resolveCreatureLook(const DatSet& datSet, DatCache& cache, const CreatureDef& creature,
                         ModelOverrides& overrides);

}  // namespace ve
