// SPDX-License-Identifier: MIT
// "mapeditor --recover [N]": lists the copies of unsaved work, newest first
// and numbered from 1, or copies copy N into the working folder (the map
// folder) under a name L can load, never over a file already there.
#pragma once

#include <string>

// The folder the editor keeps its copies in, from the environment.
std::string EditorCopiesFolder();
// `args` are the arguments after "--recover". Returns the exit status: 0,
// 1 when the copies cannot be read or the copy cannot be made, 2 for
// arguments other than one number of a listed copy.
int RunRecoverCommand(int argc, char** args);
