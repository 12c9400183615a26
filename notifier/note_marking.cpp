#include "notifier/note_marking.h"

#include "notifier/note_reader.h"
#include "notifier/notices.h"
#include "notifier/tune_player.h"
#include "platform/file_error.h"

namespace notifier {

namespace {

// Answers false when the notice could not be written: the note then stays
// as it is, to be shown by a later run.
bool present(const Notice& notice, NoticeOutput& output) {
    output.out << '\n' << notice.text << '\n' << std::flush;
    if (!output.out) return false;
    if (!output.silent) sound(output.speaker, notice.tune);
    if (output.keys != nullptr) output.keys->waitForKey();
    return true;
}

struct OutputFailed {};

} // namespace

MarkingResult showDueNotes(platform::SharedFile& file, std::uint16_t account, std::string_view now,
                           NoticeOutput& output) {
    MarkingResult result;
    try {
        forEachNote(file, [&](store::NoteRecord& note, std::uint64_t offset) {
            if (!showsNow(note, account, now)) return;
            if (!present(*noticeFor(note.code), output)) throw OutputFailed{};
            ++result.shown;
            note.code = store::noteDone;
            file.writeAt(offset, platform::bytesOf(note));
        });
    } catch (const platform::FileError& error) {
        result.problem = error.what();
    } catch (const OutputFailed&) {
        result.problem = "cannot write the notices";
    }
    return result;
}

} // namespace notifier
