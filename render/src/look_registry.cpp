/*
 * Pairs each look's name with a function that constructs it, in a static table, so the returned
 * span stays valid while the program runs.
 */
#include "look_registry.h"

#include "hokuva/render/classic_look.h"
#include "night_look.h"

namespace hokuva {

namespace {

std::unique_ptr<look_t> make_classic() { return std::make_unique<classic_look_t>(); }
std::unique_ptr<look_t> make_night() { return std::make_unique<night_look_t>(); }

const look_entry_t s_looks[] = {
    {"classic", make_classic, false},
    {"night", make_night, true},
};

}  // namespace

std::span<const look_entry_t> look_registry() { return s_looks; }

}  // namespace hokuva
