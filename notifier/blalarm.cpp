#include "notifier/blalarm.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "notifier/command_line.h"
#include "notifier/note_compaction.h"
#include "notifier/note_marking.h"
#include "platform/file_error.h"
#include "platform/shared_file.h"
#include "store/note_record.h"

namespace notifier {

namespace {

void report(std::ostream& err, const std::string& problem) {
    err << "blalarm: " << problem << '\n' << std::flush;
}

// The directory "TALVOX" names, as a prefix: a "/" is added when it lacks
// one, and an empty value stays the current directory.
std::string notePrefix(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The note file, or a closed handle when there is none to read. A missing
// file is the normal state before the first note and is not reported; the
// file layer refuses anything but a regular file (a FIFO, a device).
platform::SharedFile openNoteFile(const std::string& path, std::ostream& err) {
    platform::SharedFile file = platform::SharedFile::tryOpen(path, platform::OpenMode::existing);
    if (!file.isOpen() && errno != ENOENT) {
        report(err, "cannot open " + path + ": " + platform::errorText(errno));
    }
    return file;
}

} // namespace

int runBlalarm(std::span<const std::string_view> args, RunContext& context) {
    if (const std::optional<int> answered =
            platform::answerCommandLine(args, conventionRules, context.out, context.err))
        return *answered;
    const std::optional<Options> options = parseCommandLine(args);
    if (!options) {
        context.out << usageText << '\n' << std::flush;
        return usageExitStatus;
    }
    const std::string notePath = notePrefix(context.env.get(noteDirVariable).value_or("")) +
                                 std::string(store::noteFileName);
    const std::string now = context.clock.dateHour();

    platform::SharedFile file = openNoteFile(notePath, context.err);
    if (!file.isOpen()) return 0;

    KeyWait keys(context.input);
    NoticeOutput output{context.out, context.speaker, options->silent,
                        options->wait ? &keys : nullptr};
    const MarkingResult marked = showDueNotes(file, options->account, now, output);
    if (!marked.problem.empty()) report(context.err, marked.problem);
    file.close();

    if (options->account == 0) {
        const CompactionResult compacted = compactNoteFile(notePath, options->account);
        if (!compacted.problem.empty()) {
            report(context.err, (compacted.replaced ? "note file compacted, but "
                                                    : "note file not compacted: ") +
                                    compacted.problem);
        }
    }
    return 0;
}

} // namespace notifier
