// Puts the host stand-in back to its default settings inside a test process,
// with chosen variables set.
#pragma once

#include <initializer_list>
#include <utility>

void resetStandIn(std::initializer_list<std::pair<const char*, const char*>> settings = {});
