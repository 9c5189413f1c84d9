// Records the running game: hears every change of the input state from outside and, at each
// moment input arrives (once a frame, after the window's events are pumped), writes the clock's
// reading, that input and a new close request as one frame of the recording. A stick's motions
// within one frame are kept as the last of them, which is all the game reads. Every read of the
// table's file is written as it happens, between the frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "replay/Recording.h"
#include "screens/TableBytes.h"

class TRecorder : public IInputListener, public TTableReads {
 public:
  TRecorder() = default;
  ~TRecorder() override;
  TRecorder(const TRecorder&) = delete;
  TRecorder& operator=(const TRecorder&) = delete;

  /// Creates the file with what the game starts from (`start`: version, seed, table, start
  /// clock; its events are ignored) and starts hearing the input state and the table's reads.
  /// Call before start-up, so that the joysticks found there and its read of the table are
  /// kept. False, with `error`, when the file cannot be made.
  bool open(const std::string& path, Recording start, std::string& error);
  /// Writes the start: the input heard so far. Call once start-up is done.
  void started();
  /// One frame: the clock's reading and the input heard since the last one.
  void capture(std::int64_t clockMs);
  /// Stops hearing and finishes the file. False when it could not be written whole.
  bool finish();
  /// Stops hearing and removes the unfinished file (start-up failed).
  void abandon();
  int frames() const { return _writer.frames(); }
  /// The frames in the file's whole chunks: what a replay of it plays.
  int framesInFile() const { return _writer.framesInFile(); }
  /// The file is a finished recording (its end is on the disk).
  bool endWritten() const { return _writer.endWritten(); }

  void keyPressed(int vk) override;
  void keyReleased(int vk) override;
  void charTyped(int c) override;
  void allReleased() override;
  void focusLost() override;
  void focusGained() override;
  void joystickSet(int port, bool present, bool controller) override;
  void joyAxesSet(int port, float x, float y) override;
  void joyButtonPressed(int port, int button) override;
  void joyButtonReleased(int port, int button) override;
  void padButtonPressed(int port, PadButton button) override;
  void padButtonReleased(int port, PadButton button) override;

  void tableRead(const TableRead& read) override;

 private:
  void add(RecordedEvent::Kind kind, int a = 0, int b = 0, float x = 0, float y = 0);
  /// Stops hearing the input state and the table's reads.
  void stopListening();

  TRecordingWriter _writer;
  Recording _start;
  std::vector<RecordedEvent> _heard;
  std::vector<TableRead> _readsBeforeStart;  ///< the table's reads during start-up
  bool _listening = false;
  bool _begun = false;
  bool _closeSeen = false;
};
