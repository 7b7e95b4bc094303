#pragma once
// Starts the game for a parsed command line and runs it until it quits; returns the exit code.

#include "app/CommandLine.h"

int RunGame(const LaunchOptions& options);
