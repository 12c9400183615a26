#pragma once
// Every way ballorum ends, by its exit code. The data files only report what
// went wrong; the program decides here how that ends it.

// The main loop ended (Alt-X). --help and --version (status 0) and a command
// line the program does not take (platform::usageErrorExitStatus) are
// answered by platform::answerCommandLine, as in every program of the group.
inline constexpr int finishedExitCode = 0;
// An abandoned or refused log-in.
inline constexpr int loggedOutExitCode = 0;
// No terminal to run on; the data directory cannot be used; whatever no part
// of the program could handle.
inline constexpr int terminalUnusableExitCode = 1;
inline constexpr int dataDirUnusableExitCode = 1;
inline constexpr int failureExitCode = 1;
// Byte-range locks do not work in the data directory: nothing is written.
inline constexpr int locksUnusableExitCode = 1;
// After the box of an elect-file read, write or lock failure, and after
// "Error in names file...".
inline constexpr int electFailureExitCode = 3;
inline constexpr int namesFileExitCode = 3;
// The elect file could not be created; a dialog could not be built; memory
// ran out anywhere else.
inline constexpr int electCreateFailureExitCode = 254;
inline constexpr int dialogAllocationExitCode = 254;
inline constexpr int outOfMemoryExitCode = 254;
// The System Configuration dialog could not be built.
inline constexpr int configAllocationExitCode = 255;
