#pragma once

#include "res/commands.h"

#include <QKeySequence>

class QKeyEvent;

// The keys of the accelerator table as Qt names them: a virtual-key code of a function key,
// a letter or a digit, with Shift, Ctrl and Alt.
QKeySequence CommandKeySequence(CommandKey key);

// The command that the accelerator table binds to a key press, 0 for none.
int AcceleratorCommand(const QKeyEvent& event);
