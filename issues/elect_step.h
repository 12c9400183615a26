#pragma once
// One change of the elect file on the user's behalf: a failure of the file
// itself ends the program after its box; a damaged link, a busy header lock
// or a full file is told, and the change did not happen.

#include <optional>

#include "program/elect_failure_box.h"
#include "store/elect_errors.h"
#include "store/elect_file.h"
#include "store/outcome_text.h"
#include "tv/msgbox.h"

class TProgram;

// Runs step, which answers the change's ElectChange. Answers it, or none
// when a damaged link stopped it (told). Busy and full are told here too;
// the other outcomes are the caller's to tell.
template <class Step> std::optional<store::ElectChange> electStep(TProgram& app, Step step) {
    try {
        const store::ElectChange change = step();
        if (const auto text = store::outcomeText(change.status); !text.empty())
            messageBox(app, text, mfWarning | mfOKButton);
        return change;
    } catch (const store::ElectFailure& e) {
        failElect(app, e);
    } catch (const store::StoreError& e) {
        messageBox(app, e.what(), mfError | mfOKButton);
    }
    return std::nullopt;
}
