// SPDX-License-Identifier: MIT
// mapeditor-tool: looks at ".map" files without the editor's display: reports on
// them, checks them, draws them into PNG pictures, makes and compares them.
#include <string>
#include <vector>

#include "files/safe_file.h"
#include "tool/command_line.h"
#include "tool/commands.h"

int main(int argc, char** argv) {
    // Installed before SDL starts, which then leaves them in place: an
    // interrupt must end a long render at once and leave no temporary file.
    RemoveTemporaryFilesOnSignals();
    StartOutput();
    const int status = RunTool(std::vector<std::string>(argv + 1, argv + argc));
    // Output that never reached its reader is a failure, not a success.
    if (!FlushOutput()) return status == exitDone ? exitNoOutput : status;
    return status;
}
