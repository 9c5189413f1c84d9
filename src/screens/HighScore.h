// The table of the ten best scores: its file, the insertion of a new score, and the screen that
// shows the table and lets the player type a name for a new entry.
//
// The table itself lives in the globals scoreNames and scoreValues (index 0 is first place;
// scores descend, and a new score goes below an equal older one). It is kept in "highscore.bin"
// as ten records of a three-character name, the score in decimal digits and a zero byte, the whole
// text enciphered with RC4; the file has no header and no checksum.
//
// Two objects exist: the global highScore, through which start-up loads the table and the flow
// asks whether a score earns a place, and the high-score state's own, which loads the file on
// entry, runs the screen and the name entry, and stores the new score on leaving. Both work on
// the same table.
//
// Several copies of the game may share the file. A new score is therefore stored into the table
// as the file holds it at that moment, under a lock on "highscore.bin.lock" beside it, and a
// visit that added no score writes nothing: no copy erases a score that another has stored. A
// score that cannot be stored stays in this run's table, is shown on every visit, and is tried
// again at the next store; the player is told once a run that the table cannot be saved.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/Stream.h"
#include "screens/TableBytes.h"
#include "screens/InfoScreen.h"

class TGInput;

class THighScore : public TInfoScreen {
 public:
  THighScore();
  ~THighScore() override;

  /// Turns and draws the star background.
  void updateStarfield() override;
  /// Draws the table, with its glow, and runs the name entry (two typed characters a frame at
  /// most, one per pass).
  void renderStuff() override;

  /// Prepares a visit; call after LoadFile. When the running score earns a place and no entry is
  /// pending, inserts it and opens the name field in its row; when no entry is pending afterwards,
  /// starts the seconds of display.
  void Init();

  /// Reads the table from the file; a missing file is first created with the default table.
  /// When nothing can be read the table stays as it was (the default table at start-up).
  /// True when the table came from the file. A damaged file is read as far as it goes. The new
  /// scores of this run that could not be stored yet are put into it again.
  bool LoadFile();
  /// Writes this table whole over the file's, under the file's lock; what another copy stored
  /// there is lost, so a new score is stored with storeNewEntries instead. The old file is
  /// replaced only once the new one is complete on the disk; a file that cannot be read is never
  /// replaced. True when the new table is stored; a failure is reported once a run.
  bool saveFile();
  /// SingleString = all bytes of the open HighScoreFile.
  void ReadFromFile();
  /// Every name "AAA", every score 0.
  void initScoreTable();
  /// SingleString = the plain table text.
  void convertTableToString();
  /// The table from the plain SingleString; names and scores beyond its end are empty and 0.
  void convertStringToTable();
  /// Enciphers or deciphers SingleString.
  void RC4SingleString();

  /// True when value beats the entry at index (0..9); false for any other index.
  static bool CheckHighScore(int value, int index);
  /// The place (1..10) that the running score earns, 0 when it beats no entry. Only a score
  /// above 0 earns one, whatever the table holds.
  int findLowerScore() const;
  /// Moves the entries from place down by one (the tenth drops out) and puts the running score
  /// at place (1..10); the name there stays until the entry is named. storeNewEntries stores it
  /// under the name its row has then.
  void insertScore(int place);
  /// Stores the scores that this object inserted since its last store (a score is inserted and
  /// stored through the same object) into the table as the file holds it now, under the file's
  /// lock: each goes to the place it earns there, below equal scores, so the scores that other
  /// copies of the game stored meanwhile stay. Writes only when there is a new score; the table
  /// in memory becomes the stored one. A score that cannot be stored stays in the table in
  /// memory and is tried again next time (reported once a run). True when nothing is left
  /// unstored.
  bool storeNewEntries();

  /// Finishes a pending name entry as Enter would, with the name as far as it was typed, and
  /// leaves the screen ready for the next entry. Leaving the high-score state by any way calls it.
  void finishEntry();
  /// finishEntry, then storeNewEntries: what the high-score state does before it is left or the
  /// program ends from it. True when nothing is left unstored.
  bool finishAndSave();

  TStreamPtr HighScoreFile;    ///< the open file while loading
  std::string SingleString;    ///< the whole table as one text, plain or enciphered
  int _timeOut = 5;            ///< seconds the final table stays on screen
  int _lowerScoreFound = 0;    ///< place (1..10) being named; 0: none
  std::unique_ptr<TGInput> _Text;  ///< the name field while a name is entered
  bool _done = true;           ///< no name entry is pending
  bool _scoreDone = true;      ///< the entered name is in the table
  float _xscale = 0;           ///< phase in degrees of the pulsing lettering

 private:
  using TableSnapshot = std::pair<std::array<std::string, 10>, std::array<int, 10>>;
  struct Entry {
    std::string name;
    int value;
  };
  /// LoadFile from scoreFile; the table as it was before being `before`. `found`: what the
  /// file held, or that it was missing or could not be read.
  bool LoadFromFile(const TableSnapshot& before, TableBytes& found);
  /// LoadFile for a replay: from scoreMemory, the table as it was before being `before`.
  bool LoadFromMemory(const TableSnapshot& before);
  /// The table from `found`; when it is not readable, the table as it was before (`before`),
  /// or the default table at start-up. True when the table came from `found`.
  bool LoadFromBytes(const TableBytes& found, const TableSnapshot& before);
  /// The entry that insertScore put in, with the name its row has now, joins the unstored ones.
  void takeNewEntry();
  /// The table's file as it stands at this moment (a replay's: the table in memory).
  TableBytes storedNow() const;
  /// saveFile without the lock, for a caller that holds it.
  bool writeTable();

  /// One pass of lettering: title, names, scores, the name field and the storing of its name.
  void drawTable(float titleScale);

  int _newRow = -1;              ///< row (0..9) of the score insertScore put in; -1: none
  std::vector<Entry> _unstored;  ///< new scores of this run that are not in the file yet
};
