/*
 * Turns the difference between two states of an account into history events, one for each kind of
 * change, in the order name, privileges, password. Two equal records give an empty list.
 */
#include "store/account_history.h"

#include <algorithm>
#include <cstdio>

namespace store {

std::string privilegeText(std::uint16_t word) {
    // Four digits and the NUL fit: a 16-bit word never needs more, and 0x1F becomes 001F.
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(word));
    return text;
}

std::vector<HistoryEvent> accountEvents(std::uint16_t n, const std::optional<AccountRecord>& before,
                                        const AccountRecord& after, std::uint16_t actor) {
    std::vector<HistoryEvent> events;
    const auto add = [&](HistoryKind kind, std::vector<FieldChange> changes) {
        HistoryEvent event;
        event.minute = historyMinuteNow();
        event.kind = kind;
        // The event's account is who acted, the body's who was changed: account 3 editing account
        // 7 gives 3 here and 7 in the body.
        event.account = actor == historyNoAccount ? n : actor;
        event.body = encodeSubjectChanges(SubjectChanges{n, std::move(changes)});
        events.push_back(std::move(event));
    };
    const std::string privileges = privilegeText(after.privileges);
    if (!before) {
        // A new account gets this one event; its first password adds none.
        add(HistoryKind::accountCreated, {{HistoryField::accountName, {}, after.nameText()},
                                          {HistoryField::privileges, {}, privileges}});
        return events;
    }
    if (before->nameText() != after.nameText())
        add(HistoryKind::accountRenamed,
            {{HistoryField::accountName, before->nameText(), after.nameText()}});
    if (before->privileges != after.privileges)
        add(HistoryKind::privilegesChanged,
            {{HistoryField::privileges, privilegeText(before->privileges), privileges}});
    // The salt counts too, so the same password hashed under a new salt is a change.
    const bool samePassword =
        before->passwordLength == after.passwordLength &&
        std::equal(std::begin(before->password), std::end(before->password),
                   std::begin(after.password)) &&
        std::equal(std::begin(before->salt), std::end(before->salt), std::begin(after.salt));
    if (!samePassword) add(HistoryKind::passwordChanged, {});
    return events;
}

} // namespace store
