// One state of a finite state machine. Each state has an integer id; once per frame the current
// state names the id of the state that should be current next (its own id to stay). The machine
// (TFSMMachine) is itself a state, so machines can be nested.
#pragma once

class TFSMMessage;

class TFSMState {
 public:
  virtual ~TFSMState() = default;

  /// Called each time the state becomes current.
  virtual void Enter() {}
  /// The frame's work while the state is current; d is passed through from UpdateMachine.
  virtual void Update(double d) { (void)d; }
  /// Called on every state of a machine when the machine is reset.
  virtual void Init() {}
  /// The id of the state that should be current next; its own id to stay.
  virtual int CheckTransitions() { return 0; }
  /// Called when the state stops being current.
  virtual void Quit() {}
  /// Called when the machine holding the state is freed; forgets the owner.
  virtual void Free() { m_parent = nullptr; }
  /// A message from the machine; the result goes back to the sender.
  virtual int OnMessage(const TFSMMessage& msg) {
    (void)msg;
    return 0;
  }

  int m_type = 0;                  ///< the state's id
  TFSMState* m_parent = nullptr;   ///< the owner (not owned); null when there is none
  int lastState = 0;               ///< in a machine: the id of the state left most recently
};
