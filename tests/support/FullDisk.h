// A folder on a disk with no room left, for tests of saving when the disk is full.
#pragma once

#include <map>
#include <string>

/// Puts `folder` on a small memory file system of its own that holds `files` (name to bytes)
/// and has no room left for anything more, then makes it the current folder again. The mount is
/// made in a mount namespace of this process's own: it is seen by this process and the children
/// it starts afterwards, and vanishes when they end. Needs the superuser's rights and a process
/// with a single thread (call it in a forked child, or before any thread starts); false when the
/// folder cannot be set up so.
bool MountFullDisk(const std::string& folder, const std::map<std::string, std::string>& files);

/// Where no disk can be mounted: makes every write of this process that would grow a file fail
/// as on a full disk (the largest file it may write is made 0 bytes). For a forked child, since
/// it lasts for the process. False when that cannot be done.
bool FailWritesAsOnAFullDisk();
