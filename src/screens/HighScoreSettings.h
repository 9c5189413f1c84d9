// Where the high-score table is kept and how it is enciphered. Changing either makes the files
// written by earlier builds unreadable, so both stay as they are.
#pragma once

#include <string_view>

/// The table's file, in the folder the game runs in, unless the command line names another.
constexpr std::string_view HIGHSCORE_FILE_NAME = "highscore.bin";
/// Beside the table's file, the name of a file is followed by this to make the name of the
/// lock that copies of the game take before they store a score in it.
constexpr std::string_view HIGHSCORE_LOCK_SUFFIX = ".lock";
/// The RC4 key of the table's file. It only keeps players from editing their scores in a text
/// editor; it is no secret.
constexpr std::string_view HIGHSCORE_CIPHER_KEY = "907351";
