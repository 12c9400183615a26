#pragma once
// One issue of a browse: its visit mark, its record, the kind's rules, the
// entries walk that fills the tallies, the window shown until the user
// leaves it, and what the user decided there.

#include <cstdint>

#include "issues/issue_browse_rules.h"

class TProgram;
class Workstation;

enum class VisitEnd {
    next,    // go on with next
    stop,    // the user stopped the browse (Esc)
    strayed, // the record is no longer in the walked list: another
             // workstation settled it or reused its record meanwhile
};

struct VisitResult {
    VisitEnd end = VisitEnd::next;
    std::uint16_t next = 0;
};

struct VisitPlace {
    ScanKind kind;
    std::uint16_t category; // the category whose list (or settled issues) is walked
};

// Visits record e of the walked list; seen says that this browse has
// decided on it already (it is passed over, only its link followed).
// Holds no lock on return.
VisitResult visitIssue(TProgram& app, Workstation& ws, const VisitPlace& place, std::uint16_t e,
                       bool seen);
