/*
 * Works out from the environment variable which directory the run will use, asks the platform why
 * it could not be written, and words a refusal so that it tells where the directory's name came
 * from.
 */
#include "shell/data_dir_check.h"

#include "platform/directory_access.h"
#include "store/data_paths.h"

std::optional<std::string> dataDirProblem(const platform::Environment& env) {
    const std::string variable = store::dataDirVariable;
    const std::optional<std::string> value = env.get(variable);
    // An empty value still counts as set, so without this test it would be taken as the
    // directory's name below.
    if (value && value->empty())
        return variable + " is empty: set it to the data directory, or unset it to use the "
                          "current directory";
    const std::string dir = value ? *value : ".";
    const std::optional<std::string> reason = platform::unwritableDirectoryReason(dir);
    if (!reason) return std::nullopt;
    if (value) return "data directory " + dir + " (" + variable + "): " + *reason;
    return "data directory . (" + variable + " is unset: the current directory): " + *reason;
}
