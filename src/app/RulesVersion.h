// The version of the game's rules: of everything that decides what a step of the game comes to
// from the step before, the input that arrived and the clock's reading. A recording names the
// rules it was played under, and plays only in a game of the same rules, whatever the program's
// version: that one (dist/changelog) goes up with every release and decides nothing about which
// recordings play.
//
// Raise it by one whenever the result of any step can change: a wave's numbers, how it starts or
// ends, gravity; the comets, splinters, pickups and the ship (speeds, sizes, shapes, lives,
// weapons, shield); the physics and its step; the score; the random numbers the game draws (how
// many, where, in which order), drawing included while drawing takes them; the screens' timing
// and the keys they take; the high-score table's rules. A change that moves the closing line of a
// replay ("replayed N frames, score S, state H") moves a step's result. The recording's file
// format has a version of its own (Recording.h).
//
// The suite replays the kept recordings of tests/data/recordings and checks their closing lines
// exactly: a change of the rules that leaves this number as it was fails there. Its README tells
// what to do with the kept recordings when the number goes up.
#pragma once

constexpr int RULES_VERSION = 1;
