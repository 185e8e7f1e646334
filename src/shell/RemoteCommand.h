#pragma once

#include "core/CommandLine.h"

namespace lumarick {

// Carries out a command-line option as the client of the running instance, with QtCore and the
// session bus only (a QCoreApplication must exist). Returns the exit status, or -1 when this
// process is to start as the instance itself and then show its window (--show and --toggle while
// none runs).
int runRemoteCommand(const CommandLine& line);

// --help and --version: the text on standard output; the exit status.
int printHelpOrVersion(const CommandLine& line);

} // namespace lumarick
