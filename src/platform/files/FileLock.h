// An advisory lock that copies of the game take before they read, change and write a file that
// they share, so that no copy writes over what another has just stored. It is held on a file of
// its own beside the guarded one (the guarded file itself is replaced by every save, and a lock
// on a file that has been replaced guards nothing). The lock file stays: removing it would let a
// copy that is waiting for it lock a file that no longer has a name.
#pragma once

#include <string>

class TFileLock {
 public:
  /// How long a copy waits for another to finish its save: a save takes milliseconds, so only a
  /// copy that has hung holds the lock this long.
  static constexpr int WAIT_MS = 2000;

  /// Takes the lock on `lockPath`, creating the file when missing; waits up to `waitMs` while
  /// another holds it.
  explicit TFileLock(const std::string& lockPath, int waitMs = WAIT_MS);
  /// Lets the lock go.
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  /// Another holder kept the lock for the whole wait: the guarded file must not be written now.
  /// False also when no lock file can be made (a read-only folder, where no save can succeed
  /// either).
  bool busy() const { return _busy; }

 private:
  int _fd = -1;
  bool _busy = false;
};
