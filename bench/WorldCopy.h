// A copy of an engine world with the same bodies, shapes and motion but nothing of the game
// around it: no contact listener, no tags, no kill list. Stepping the copy measures what the
// physics engine alone costs for the world the game has at that moment.
#pragma once

#include <memory>

class b2World;

std::unique_ptr<b2World> CopyWorld(const b2World& from);
