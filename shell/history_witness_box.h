#pragma once
// The warning before a log-in when the history of changes no longer extends
// what this workstation saw of it last: cut short or rewritten by hand. It
// refuses nothing; the group decides.

#include "platform/environment.h"
#include "store/data_paths.h"
#include "store/file_options.h"

class TProgram;

// Holds the history against this workstation's witness, says so in a
// warning box when it was changed, and keeps its end now as seen. Answers
// whether it warned.
bool warnOfChangedHistory(TProgram& app, const store::DataPaths& paths,
                          const platform::Environment& env, const store::FileOptions& options);
