#pragma once

// Runs the terminal demo of the engine (no window): prints what it builds, writes and reads back.
// Answers the process exit status.
int RunEngineDemo();
