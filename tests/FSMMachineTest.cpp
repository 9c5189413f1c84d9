/*
 * Drives a TFSMMachine through its life with recording states that log every call, so each test
 * can compare the exact order of Init, Enter, Check, Update, Quit and Free calls against an
 * expected list. The fixture adds states through AddState, which takes ownership, and keeps raw
 * pointers so a test can set each state's answer to CheckTransitions through its public next
 * field. Tests follow the order the machine expects: AddState, SetDefaultState, Reset, then
 * UpdateMachine frames. They read the machine's fields directly to check lastState, the goal and
 * the current state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fsm/FSMMachine.h"
#include "fsm/FSMMessage.h"

namespace {

using Log = std::vector<std::string>;

// A state that records every call as "<name>.<call>" and answers CheckTransitions with `next`.
class TRecordingState : public TFSMState {
 public:
  // Sets both the inherited type id and next to id, so a fresh state answers CheckTransitions with
  // its own id and asks for no switch.
  TRecordingState(std::string name, int id, Log& log) : _name(std::move(name)), _log(log) {
    m_type = id;
    next = id;
  }
  void Enter() override { _log.push_back(_name + ".Enter"); }
  // The frame time is cut to an int for the log, so UpdateMachine(3) logs Update(3).
  void Update(double d) override { _log.push_back(_name + ".Update(" + std::to_string(int(d)) + ")"); }
  void Init() override { _log.push_back(_name + ".Init"); }
  int CheckTransitions() override {
    _log.push_back(_name + ".Check");
    return next;
  }
  void Quit() override { _log.push_back(_name + ".Quit"); }
  // Logs before calling the base Free, so the log shows the order in which the machine frees its
  // states.
  void Free() override {
    _log.push_back(_name + ".Free");
    TFSMState::Free();
  }
  // Answers with its id times 100, so HandleMessage's return shows which state got the message: id
  // 3 gives 300.
  int OnMessage(const TFSMMessage&) override { return m_type * 100; }

  // The id CheckTransitions hands back; a test sets it to make the next UpdateMachine switch.
  int next;

 private:
  std::string _name;
  // Refers to the fixture's log, so a state must not outlive that vector.
  Log& _log;
};

class FSMMachineTest : public ::testing::Test {
 protected:
  // Adds a recording state and returns it; the machine owns it.
  TRecordingState* add(const std::string& name, int id) {
    // The state writes to the fixture's log and is then moved into the machine; the raw pointer
    // stays usable only while the machine still holds the state.
    auto state = std::make_unique<TRecordingState>(name, id, log);
    TRecordingState* raw = state.get();
    machine.AddState(std::move(state));
    return raw;
  }

  Log log;
  // Declared after log, so it is destroyed before the log its states refer to.
  TFSMMachine machine;
};

TEST_F(FSMMachineTest, CreateSetsIdOwnerAndLastStateAndKeepsTheStates) {
  TFSMMachine owner;
  TRecordingState* a = add("A", 1);
  machine.SetDefaultState(a);
  machine.Reset();

  // Create returns the machine itself, clears the current, default and goal states, and keeps the
  // state list.
  EXPECT_EQ(&machine.Create(7, &owner), &machine);
  EXPECT_EQ(machine.m_type, 7);
  // Reading through a base reference reaches the inherited field, which shows that Create writes
  // only the machine's own m_type.
  EXPECT_EQ(static_cast<TFSMState&>(machine).m_type, 0);  // the inherited id is hidden, not set
  EXPECT_EQ(machine.m_parent, &owner);
  // lastState starts at the id passed to Create, here 7.
  EXPECT_EQ(machine.lastState, 7);
  EXPECT_EQ(machine.m_currentState, nullptr);
  EXPECT_EQ(machine.m_defaultState, nullptr);
  EXPECT_EQ(machine.m_goalState, nullptr);
  EXPECT_EQ(machine.m_states.size(), 1u);
}

// One frame of UpdateMachine from state A (id 1) for each answer of A's CheckTransitions.
struct FrameCase {
  const char* what;
  int next;
  Log expected;
  int lastState;
  const char* current;
};

TEST_F(FSMMachineTest, OneFrameForEachAnswerOfCheckTransitions) {
  const std::vector<FrameCase> cases = {
      {"own id: no Quit, no Enter", 1, {"A.Check", "A.Update(3)"}, 5, "A"},
      {"another state: switch, the new state updates in the same frame", 2,
       {"A.Check", "A.Quit", "B.Enter", "B.Update(3)"}, 1, "B"},
      {"an id no state carries: no switch, no error", 42, {"A.Check", "A.Update(3)"}, 5, "A"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    TFSMMachine m;
    // Id 5 seeds lastState, so a frame without a switch leaves lastState at 5, while a switch away
    // from A sets it to A's id 1.
    m.Create(5, nullptr);
    auto a = std::make_unique<TRecordingState>("A", 1, log);
    auto b = std::make_unique<TRecordingState>("B", 2, log);
    TRecordingState* ra = a.get();
    TRecordingState* rb = b.get();
    m.AddState(std::move(a));
    m.AddState(std::move(b));
    m.SetDefaultState(ra);
    m.Reset();
    // Drops the Init and Enter entries written by Reset, so only the frame's calls are compared.
    log.clear();

    ra->next = c.next;
    m.UpdateMachine(3);
    EXPECT_EQ(log, c.expected);
    // m_goalID takes whatever CheckTransitions answered, even 42, which no state carries.
    EXPECT_EQ(m.m_goalID, c.next);
    EXPECT_EQ(m.lastState, c.lastState);
    // Each case ends on A or on B, so the name picks between the two raw pointers.
    EXPECT_EQ(m.m_currentState, std::string(c.current) == "A" ? ra : rb);
  }
}

TEST_F(FSMMachineTest, UnknownIdIsAskedAgainNextFrameAndKeepsTheGoal) {
  TRecordingState* a = add("A", 1);
  TRecordingState* b = add("B", 2);
  machine.SetDefaultState(a);
  machine.Reset();
  a->next = 2;
  machine.UpdateMachine(0);  // A -> B; B is now the goal
  // 99 matches no state, so B stays the goal and is checked and updated again in each frame.
  b->next = 99;
  log.clear();
  machine.UpdateMachine(0);
  machine.UpdateMachine(0);
  EXPECT_EQ(log, (Log{"B.Check", "B.Update(0)", "B.Check", "B.Update(0)"}));
  EXPECT_EQ(machine.m_goalState, b);
  // lastState still holds A's id from the switch, because frames without a switch leave it alone.
  EXPECT_EQ(machine.lastState, 1);
}

TEST_F(FSMMachineTest, LastStateFollowsTheStateLeftMostRecently) {
  TRecordingState* a = add("A", 1);
  TRecordingState* b = add("B", 2);
  TRecordingState* c = add("C", 3);
  // Create after AddState keeps the states, as the first test shows, and sets lastState to 1.
  machine.Create(1, nullptr);
  machine.SetDefaultState(a);
  machine.Reset();
  EXPECT_EQ(machine.lastState, 1);
  a->next = 3;
  machine.UpdateMachine(0);
  EXPECT_EQ(machine.lastState, 1);
  c->next = 2;
  machine.UpdateMachine(0);
  // The frame from C to B records 3, the id of the state just left.
  EXPECT_EQ(machine.lastState, 3);
  b->next = 1;
  machine.UpdateMachine(0);
  EXPECT_EQ(machine.lastState, 2);
  EXPECT_EQ(machine.m_currentState, a);
}

TEST_F(FSMMachineTest, TransitionStatePicksTheFirstStateAddedWithThatId) {
  // With an empty state list the lookup fails and returns false.
  EXPECT_FALSE(machine.TransitionState(0));  // no states at all
  TRecordingState* first = add("first", 4);
  add("second", 4);
  TRecordingState* other = add("other", 5);
  EXPECT_TRUE(machine.TransitionState(4));
  EXPECT_EQ(machine.m_goalState, first);
  EXPECT_TRUE(machine.TransitionState(5));
  EXPECT_EQ(machine.m_goalState, other);
  // A failed lookup leaves the previous goal in place.
  EXPECT_FALSE(machine.TransitionState(6));
  EXPECT_EQ(machine.m_goalState, other);

  // The same holds for a switch made by UpdateMachine.
  machine.SetDefaultState(other);
  machine.Reset();
  other->next = 4;
  machine.UpdateMachine(0);
  EXPECT_EQ(machine.m_currentState, first);
}

TEST_F(FSMMachineTest, ResetInitsEveryStateAndEntersTheDefaultOnce) {
  TRecordingState* a = add("A", 1);
  TRecordingState* b = add("B", 2);
  add("C", 3);
  machine.SetDefaultState(a);
  machine.Reset();
  // Init runs on each state in the order they were added, and only then is the default entered.
  EXPECT_EQ(log, (Log{"A.Init", "B.Init", "C.Init", "A.Enter"}));
  EXPECT_EQ(machine.m_currentState, a);

  a->next = 2;
  machine.UpdateMachine(0);
  // 77 names no state; the goal id is stored without a switch, and Reset keeps it.
  machine.SetGoalId(77);
  const int lastState = machine.lastState;
  log.clear();
  machine.Reset();
  // The current state is quit first; lastState and the goal id stay as they were.
  EXPECT_EQ(log, (Log{"B.Quit", "A.Init", "B.Init", "C.Init", "A.Enter"}));
  EXPECT_EQ(machine.m_currentState, a);
  EXPECT_EQ(machine.lastState, lastState);
  EXPECT_EQ(machine.m_goalID, 77);
  (void)b;
}

TEST_F(FSMMachineTest, ResetWithoutDefaultLeavesNoCurrentState) {
  add("A", 1);
  machine.Reset();
  // Without a default, Reset still inits every state but enters none.
  EXPECT_EQ(log, (Log{"A.Init"}));
  EXPECT_EQ(machine.m_currentState, nullptr);
}

TEST_F(FSMMachineTest, UpdateMachineDoesNothingWithoutStatesOrWithoutAnyStateToRun) {
  // A state that was never added: with an empty state list, UpdateMachine returns before it looks
  // at the default.
  TRecordingState loose("loose", 1, log);
  machine.SetDefaultState(&loose);
  machine.UpdateMachine(0);  // no states added
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(machine.m_currentState, nullptr);

  add("A", 1);
  machine.SetDefaultState(nullptr);
  machine.UpdateMachine(0);  // neither a current nor a default state
  EXPECT_TRUE(log.empty());
}

TEST_F(FSMMachineTest, UpdateMachineStartsWithTheDefaultStateWithoutEnteringIt) {
  add("A", 1);
  TRecordingState* b = add("B", 2);
  machine.SetDefaultState(b);
  // With no current state, the first frame takes the default directly, so it is checked and
  // updated without the Enter that Reset would call.
  machine.UpdateMachine(0);
  EXPECT_EQ(log, (Log{"B.Check", "B.Update(0)"}));
  EXPECT_EQ(machine.m_currentState, b);
}

TEST_F(FSMMachineTest, FreeFreesEveryStateWithoutQuitAndEmptiesTheMachine) {
  TFSMMachine owner;
  machine.Create(1, &owner);
  TRecordingState* a = add("A", 1);
  add("B", 2);
  machine.SetDefaultState(a);
  machine.Reset();
  a->next = 2;
  machine.UpdateMachine(0);
  log.clear();

  // Free calls Free on each state in the order they were added, calls no Quit even on the current
  // state B, and clears the parent set by Create.
  machine.Free();
  EXPECT_EQ(log, (Log{"A.Free", "B.Free"}));
  EXPECT_EQ(machine.m_currentState, nullptr);
  EXPECT_EQ(machine.m_defaultState, nullptr);
  EXPECT_EQ(machine.m_goalState, nullptr);
  EXPECT_TRUE(machine.m_states.empty());
  EXPECT_EQ(machine.m_parent, nullptr);

  log.clear();
  // After Free the state list is empty, so a frame does nothing.
  machine.UpdateMachine(0);
  EXPECT_TRUE(log.empty());
}

TEST_F(FSMMachineTest, HandleMessageGoesToTheCurrentState) {
  TFSMMessage msg;
  // With no current state, HandleMessage returns 0.
  EXPECT_EQ(machine.HandleMessage(msg), 0);  // no current state
  TRecordingState* a = add("A", 3);
  machine.SetDefaultState(a);
  machine.Reset();
  EXPECT_EQ(machine.HandleMessage(msg), 300);
}

}  // namespace
