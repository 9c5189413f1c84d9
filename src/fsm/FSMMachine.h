// The state machine that sequences the game's screens and waves. Once per frame UpdateMachine asks
// the current state for the next id, switches when it names another state (Quit on the old one,
// Enter on the new one), and then lets the current state do its frame's work with Update.
//
// Calling order: Create, AddState for each state, SetDefaultState, Reset, then UpdateMachine once
// per frame, and Free at the end.
#pragma once

#include <memory>
#include <vector>

#include "fsm/FSMState.h"

class TFSMMachine : public TFSMState {
 public:
  /// Sets the machine's own id and owner and forgets the current, default and goal states;
  /// the states added stay. lastState starts as `type`.
  TFSMMachine& Create(int type, TFSMState* parent);

  /// The current state's answer to msg; 0 when there is no current state.
  int HandleMessage(const TFSMMessage& msg);

  /// One frame: switch if the current state names another state, then Update the current state.
  /// Does nothing without states, or without a current and a default state.
  void UpdateMachine(double d);

  /// Appends a state; the machine owns it from now on. Repeated ids are accepted: look-ups by
  /// id find the state added first. A null state is not added.
  void AddState(std::unique_ptr<TFSMState> state);

  /// The state that Reset makes current, and that UpdateMachine starts with when none is current.
  /// Not owned: normally one of the states added.
  void SetDefaultState(TFSMState* state);

  /// Sets m_goalID; UpdateMachine overwrites it every frame.
  void SetGoalId(int id);

  /// Finds the first state added whose id is `id` and makes it m_goalState. False (and
  /// m_goalState unchanged) when there is no such state.
  bool TransitionState(int id);

  /// Quits the current state, makes the default state current, runs Init on every state in the
  /// order added and Enter on the new current state. lastState and m_goalID stay.
  void Reset();

  /// Forgets the current, default and goal states without calling Quit, runs Free on every state
  /// in the order added, releases them all and forgets the owner.
  void Free() override;

  /// The machine's own id. It hides the id inherited from TFSMState, which stays 0.
  int m_type = 0;
  /// The states, in the order added.
  std::vector<std::unique_ptr<TFSMState>> m_states;
  TFSMState* m_currentState = nullptr;
  TFSMState* m_defaultState = nullptr;
  /// The state found by the last successful TransitionState.
  TFSMState* m_goalState = nullptr;
  /// The id returned by the current state's last CheckTransitions.
  int m_goalID = 0;
};
