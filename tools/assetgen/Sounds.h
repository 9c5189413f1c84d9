// The game's sounds, synthesised: the music and the eight effects.
#pragma once

#include <string>

/// Writes Music2.wav, LaserShot1.wav, ... into dir as 16-bit 44.1 kHz WAV files, each peaking
/// just below full scale; false when a file cannot be written.
bool WriteSounds(const std::string& dir);
