// The program's life: the close request and the end.
#pragma once

#include <functional>

/// True once a close request arrived (window closed, SIGINT or SIGTERM).
bool AppTerminate();
/// Records a close request, as the window's close button does.
void RequestTerminate();
/// Forgets a close request (tests that run several games in one process).
void ClearTerminate();
/// Ends the program with exit code 0. Tests install a handler that records the end instead.
void EndProgram();
void SetEndProgramHandler(std::function<void()> handler);
void HideMouse();
/// Frees what the platform keeps for the calling thread (SDL's per-thread error text and
/// storage). A thread the game starts itself calls this last when it loaded images or sounds:
/// only the threads SDL starts free it by themselves.
void EndThread();
