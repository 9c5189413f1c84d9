// A contact sheet of the game's pictures: every frame at twice its size over the dark of space,
// its cell outlined, labelled with the file name and frame number.
#pragma once

#include <string>

/// Reads the pictures from graphicsDir and writes the sheet to outPath; false on a missing or
/// unreadable picture, or a picture whose size differs from the size the game expects.
bool MakeContactSheet(const std::string& graphicsDir, const std::string& outPath);
