// The whole screen of a test's X server, saved as a PNG for the tests to look at.
#pragma once

#include <string>

/// Saves the root window of `display` (":N") as a PNG at path; false when it cannot.
bool SaveScreen(const std::string& display, const std::string& path);
