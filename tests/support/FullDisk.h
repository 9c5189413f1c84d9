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

/// Where no disk can be mounted: makes every write to `path` fail as on a full disk, by putting
/// a link to /dev/full in its place. False when that cannot be done.
bool FailWritesAsOnAFullDisk(const std::string& path);
