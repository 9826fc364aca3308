/*
 * Builds the user's read and write error texts by appending the quoted file path to the fixed
 * message.
 */
#include "sensors/messages.h"

namespace harvik::sensors {

std::string readErrorFor(const std::filesystem::path& path) {
    return std::string(kReadErrorMessage) + "\"" + path.string() + "\"";
}

std::string writeErrorFor(const std::filesystem::path& path) {
    return std::string(kWriteErrorMessage) + "\"" + path.string() + "\"";
}

} // namespace harvik::sensors
