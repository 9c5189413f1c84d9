/*
 * Runs the screen and wave flow declared in FSMMachine.h. Create and AddState set the machine up,
 * Reset starts it, UpdateMachine moves it on once per frame, and Free tears it down. UpdateMachine
 * turns the id from CheckTransitions into a state through TransitionState, which leaves the state
 * it finds in m_goalState for the switch that follows.
 */
#include "fsm/FSMMachine.h"

#include <utility>

#include "platform/graphics/Graphics.h"

TFSMMachine& TFSMMachine::Create(int type, TFSMState* parent) {
  m_type = type;
  m_parent = parent;
  m_currentState = nullptr;
  m_defaultState = nullptr;
  m_goalState = nullptr;
  lastState = type;
  return *this;
}

int TFSMMachine::HandleMessage(const TFSMMessage& msg) {
  if (!m_currentState) return 0;
  return m_currentState->OnMessage(msg);
}

void TFSMMachine::UpdateMachine(double d) {
  if (m_states.empty()) return;
  // The default state is taken here when none is current, so a machine that was never Reset still
  // runs; its Enter is then not called.
  if (!m_currentState) m_currentState = m_defaultState;
  if (!m_currentState) return;

  const int oldId = m_currentState->m_type;
  m_goalID = m_currentState->CheckTransitions();
  // A state that returns its own id is neither quit nor entered again. An id that no state has
  // leaves the current state and lastState as they are, and the same id is tried again next frame.
  if (m_goalID != oldId && TransitionState(m_goalID)) {
    lastState = oldId;
    m_currentState->Quit();
    m_currentState = m_goalState;
    m_currentState->Enter();
    // A new screen: its first picture is drawn as it is, not moved on from the last screen's.
    CutPicture();
  }
  m_currentState->Update(d);
}

void TFSMMachine::AddState(std::unique_ptr<TFSMState> state) {
  if (state) m_states.push_back(std::move(state));
}

void TFSMMachine::SetDefaultState(TFSMState* state) { m_defaultState = state; }

void TFSMMachine::SetGoalId(int id) { m_goalID = id; }

bool TFSMMachine::TransitionState(int id) {
  for (const auto& state : m_states) {
    if (state->m_type == id) {
      m_goalState = state.get();
      return true;
    }
  }
  return false;
}

void TFSMMachine::Reset() {
  // The machine's own Quit runs first, then the current state's, before Init runs on every state.
  Quit();
  if (m_currentState) m_currentState->Quit();
  m_currentState = m_defaultState;
  // By index: a state's Init may add further states.
  for (std::size_t i = 0; i < m_states.size(); ++i) m_states[i]->Init();
  if (m_currentState) m_currentState->Enter();
}

void TFSMMachine::Free() {
  // The pointers into m_states are dropped before the states they point to are destroyed, so none
  // is left dangling.
  m_currentState = nullptr;
  m_defaultState = nullptr;
  m_goalState = nullptr;
  // Each state's Free runs while the machine still owns it; clear then destroys every state.
  for (std::size_t i = 0; i < m_states.size(); ++i) m_states[i]->Free();
  m_states.clear();
  m_parent = nullptr;
}
