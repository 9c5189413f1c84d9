// The ids of the game's ten states.
#pragma once

// Every id must be unique: look-ups take the first state added with an id, so a repeated id would
// hide the later state.
constexpr int STATE_INTRO = 1;
constexpr int STATE_WAVE1_INTRO = 2;
constexpr int STATE_PLAY_WAVE1 = 3;
constexpr int STATE_WAVE2_INTRO = 4;
constexpr int STATE_PLAY_WAVE2 = 5;
constexpr int STATE_WAVE3_INTRO = 6;
constexpr int STATE_PLAY_WAVE3 = 7;
constexpr int STATE_CREDITS = 97;
constexpr int STATE_HIGHSCORE = 98;
constexpr int STATE_GAMEOVER = 99;
