/*
 * Runs a dialog through the application, with or without a data record.
 */
#include "program/dialog_build.h"

#include <stdexcept>
#include <string>

#include "tv/dialog.h"
#include "tv/program.h"

ushort runDialog(TProgram& app, TDialog& dialog) {
    return app.executeDialog(&dialog, nullptr);
}

namespace dialog_detail {

ushort runWithRecord(TProgram& app, TDialog& dialog, void* data, std::size_t size) {
    // executeDialog gets a bare pointer and no length, so a mismatch must be caught here.
    if (dialog.dataSize() != size)
        throw std::logic_error("a dialog's data record is " + std::to_string(dialog.dataSize()) +
                               " bytes, the record given " + std::to_string(size));
    return app.executeDialog(&dialog, data);
}

} // namespace dialog_detail
