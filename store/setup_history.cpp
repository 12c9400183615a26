/*
 * Turns a setup change into at most one history event: both records become lists of field texts,
 * and the fields whose texts differ go into its body with old and new value.
 */
#include "store/setup_history.h"

#include <string>

#include "store/account_history.h"

namespace store {

std::vector<FieldChange> setupFieldsOf(const SetupRecord& setup) {
    return {{HistoryField::newAccountPrivileges, {}, privilegeText(setup.newAccountPrivileges)},
            {HistoryField::disallowNewAccounts, {}, std::to_string(setup.disallowNewAccounts)}};
}

std::vector<HistoryEvent> setupEvents(const SetupRecord& before, const SetupRecord& after,
                                      std::uint16_t actor) {
    std::vector<FieldChange> changes;
    const std::vector<FieldChange> old = setupFieldsOf(before);
    // now is a copy, so it can take the old text and be moved into changes; the break keeps the
    // inner loop from reading it after the move.
    for (FieldChange now : setupFieldsOf(after)) {
        for (const FieldChange& was : old) {
            if (was.field != now.field || was.after == now.after) continue;
            now.before = was.after;
            changes.push_back(std::move(now));
            break;
        }
    }
    if (changes.empty()) return {};
    HistoryEvent event;
    event.minute = historyMinuteNow();
    event.kind = HistoryKind::setupChanged;
    event.account = actor;
    event.body = encodeSubjectChanges(SubjectChanges{0, std::move(changes)});
    return {std::move(event)};
}

} // namespace store
