#include "issues/issue_browse.h"

#include <optional>
#include <set>

#include "issues/category_select.h"
#include "issues/issue_browse_visit.h"
#include "program/elect_failure_box.h"
#include "program/workstation.h"
#include "store/elect_file.h"
#include "store/outcome_text.h"
#include "tv/msgbox.h"

namespace {

enum class WalkEnd { listEnd, stopped };

// Other workstations relink the lists while a browse walks them without the
// header lock: a record met that no longer belongs to the list (settled, or
// reused for another issue) sends the walk back to the list's head, where
// the issues decided on already are passed over. A list that changes under
// the walk this often in a row is left where the walk stands.
constexpr int maxRestarts = 16;

class ListWalk {
  public:
    ListWalk(TProgram& app, Workstation& ws, VisitPlace place)
        : app_(app), ws_(ws), place_(place) {}

    WalkEnd run() {
        for (int pass = 0; pass <= maxRestarts; ++pass) {
            const std::optional<bool> ended = walkOnce();
            if (!ended) return WalkEnd::stopped;
            if (*ended) return WalkEnd::listEnd;
        }
        return WalkEnd::listEnd;
    }

  private:
    // One pass from the head: true at the list's end, false when it must
    // begin again, nothing when the browse stops.
    std::optional<bool> walkOnce() {
        std::optional<store::ElectHeader> header = readHeader();
        if (!header) return std::nullopt;
        std::uint16_t e = place_.kind == ScanKind::settled ? header->settledHead
                                                           : header->listHead[place_.category];
        std::set<std::uint16_t> onPass;
        while (e != 0) {
            // Met twice in one pass: the links changed under the walk.
            if (!onPass.insert(e).second) return false;
            if (e > header->lastRecord) {
                // Allocated since the header was read, or a damaged link.
                header = readHeader();
                if (!header) return std::nullopt;
                if (e > header->lastRecord) {
                    messageBox(app_, store::LinkError().what(), mfError | mfOKButton);
                    return true;
                }
            }
            const VisitResult visit = visitIssue(app_, ws_, place_, e, decided_.contains(e));
            if (visit.end == VisitEnd::stop) return std::nullopt;
            if (visit.end == VisitEnd::strayed) return false;
            decided_.insert(e);
            e = visit.next;
        }
        return true;
    }

    std::optional<store::ElectHeader> readHeader() {
        std::optional<store::ElectHeader> header = ws_.elect.readElectHeader();
        if (!header)
            messageBox(app_, store::outcomeText(store::Outcome::busy), mfError | mfOKButton);
        return header;
    }

    TProgram& app_;
    Workstation& ws_;
    const VisitPlace place_;
    std::set<std::uint16_t> decided_;
};

} // namespace

void browseIssues(TProgram& app, Workstation& ws, ScanKind kind) {
    const int chosen = selectCategory(app, ws, CategoryMode::browse);
    if (chosen < 0) return;
    const auto first = static_cast<std::uint16_t>(chosen == 0 ? 0 : chosen - 1);
    const auto last = static_cast<std::uint16_t>(chosen == 0 ? ws.elect.categoryCount() : chosen);
    try {
        for (std::uint16_t c = first; c < last; ++c) {
            if (ListWalk(app, ws, VisitPlace{kind, c}).run() == WalkEnd::stopped) return;
        }
    } catch (const store::ElectFailure& e) {
        failElect(app, e);
    } catch (const store::LinkError& e) {
        // A damaged list: the browse cannot go on along it.
        messageBox(app, e.what(), mfError | mfOKButton);
        return;
    }
    messageBox(app, "No more issues in this category.", mfWarning | mfOKButton);
}
