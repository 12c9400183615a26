#include "notifier/note_marking.h"

#include "notifier/note_reader.h"
#include "notifier/notices.h"
#include "notifier/tune_player.h"
#include "platform/file_error.h"

#include <vector>

namespace notifier {

namespace {

struct OutputFailed {};

// Notices that wait for no key or tune go out together: their texts are
// written at once and only then are their notes marked, so that a note is
// never marked done before its notice was written.
constexpr std::size_t noticesAtOnce = 64;

class Presenter {
  public:
    Presenter(platform::SharedFile& file, NoticeOutput& output, MarkingResult& result)
        : file_(file), output_(output), result_(result) {}

    void present(const Notice& notice, store::NoteRecord note, std::uint64_t offset) {
        output_.out << '\n' << notice.text << '\n';
        note.code = store::noteDone;
        waiting_.push_back({note, offset});
        if (output_.silent && output_.keys == nullptr) {
            if (waiting_.size() >= noticesAtOnce) settle();
            return;
        }
        // One at a time: the text, its tune and the key, then the mark.
        output_.out << std::flush;
        if (!output_.out) throw OutputFailed{};
        if (!output_.silent) sound(output_.speaker, notice.tune);
        if (output_.keys != nullptr) output_.keys->waitForKey();
        settle();
    }
    // Writes the notices still waiting, then marks their notes. Throws
    // OutputFailed when the notices could not be written: their notes stay
    // as they are, to be shown by a later run.
    void settle() {
        if (waiting_.empty()) return;
        output_.out << std::flush;
        if (!output_.out) throw OutputFailed{};
        for (const Waiting& w : waiting_) {
            ++result_.shown;
            file_.writeAt(w.offset, platform::bytesOf(w.note));
        }
        waiting_.clear();
    }

  private:
    struct Waiting {
        store::NoteRecord note;
        std::uint64_t offset;
    };
    platform::SharedFile& file_;
    NoticeOutput& output_;
    MarkingResult& result_;
    std::vector<Waiting> waiting_;
};

} // namespace

MarkingResult showDueNotes(platform::SharedFile& file, std::uint16_t account, std::string_view now,
                           NoticeOutput& output) {
    MarkingResult result;
    Presenter presenter(file, output, result);
    try {
        forEachNoteOf(file, account, [&](store::NoteRecord& note, std::uint64_t offset) {
            if (showsNow(note, account, now))
                presenter.present(*noticeFor(note.code), note, offset);
        });
        presenter.settle();
    } catch (const platform::FileError& error) {
        result.problem = error.what();
    } catch (const OutputFailed&) {
        result.problem = "cannot write the notices";
    }
    return result;
}

} // namespace notifier
