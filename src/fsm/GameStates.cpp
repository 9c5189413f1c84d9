#include "fsm/GameStates.h"

#include "fsm/StateIds.h"
#include "platform/App.h"
#include "platform/Graphics.h"

namespace {

// A state that only shows an empty frame; the screens and waves take these places.
class TBareState : public TFSMState {
 public:
  explicit TBareState(int id) : _id(id) {}
  void Init() override { m_type = _id; }
  int CheckTransitions() override { return m_type; }
  void Update(double) override {
    if (AppTerminate()) {
      EndProgram();
      return;
    }
    ClearScreen();
    FlipScreen(-1);
  }

 private:
  int _id;
};

}  // namespace

std::vector<std::unique_ptr<TFSMState>> CreateGameStates() {
  std::vector<std::unique_ptr<TFSMState>> states;
  for (int id : {STATE_INTRO, STATE_WAVE1_INTRO, STATE_PLAY_WAVE1, STATE_WAVE2_INTRO,
                 STATE_PLAY_WAVE2, STATE_WAVE3_INTRO, STATE_PLAY_WAVE3, STATE_CREDITS,
                 STATE_HIGHSCORE, STATE_GAMEOVER}) {
    states.push_back(std::make_unique<TBareState>(id));
  }
  return states;
}
