// SPDX-License-Identifier: GPL-2.0-or-later
// What stands at the names a recording writes, looked at without following a link.
#include "display/recording/recording_target.h"

#include <filesystem>
#include <vector>

#include "display/common/folder.h"
#include "display/common/new_file.h"
#include "display/recording/recording_format.h"

namespace zorblane {
namespace {

// Goes through names in the order given and describes the first that unreplaceable() has a word
// for; an empty word passes the name over.
std::optional<std::string> first_unreplaceable(const std::string& destination, const Folder& folder,
                                               const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string kind = unreplaceable(folder, name);
        if (kind.empty()) continue;
        const std::string shown = folder.shown(name).string();
        // Says "it" when the name shown is the destination itself, since the caller's message has
        // already named that.
        std::string reason = (shown == destination ? "it" : shown) + " is " + kind;
        if (kind == "a named pipe")
            reason += "; --record=- writes to standard output, which can be the pipe";
        return reason;
    }
    return std::nullopt;
}

}  // namespace

// Only looks and words the refusal. A folder that cannot be opened gives no refusal here, and its
// failure is dropped.
std::optional<std::string> target_refusal(const std::string& destination,
                                          const RecordingSettings& settings) {
    if (destination == "-") return std::nullopt;
    const std::filesystem::path path(destination);
    FolderFailure failure;
    std::optional<std::string> reason;
    // An unknown ending is checked as a frame folder, which is what open_recorder would make of
    // it.
    switch (recording_format_of(destination).value_or(RecordingFormat::frame_folder)) {
        case RecordingFormat::gif:
        case RecordingFormat::video: {
            const std::optional<Folder> folder = Folder::try_of_file(path, failure);
            if (!folder) return std::nullopt;
            std::vector<std::string> names = {path.filename().string()};
            // With the log kept, out.mp4 is checked first and then out.mp4.ffmpeg-log; a GIF has
            // only its own name.
            if (recording_format_of(destination) == RecordingFormat::video &&
                settings.ffmpeg_log == FfmpegLog::kept)
                names.push_back(names.front() + ".ffmpeg-log");
            reason = first_unreplaceable(destination, *folder, names);
            break;
        }
        case RecordingFormat::frame_folder: {
            // Creating::refused keeps this check from making the folder it asks about.
            const std::optional<Folder> folder =
                Folder::try_open(path, failure, Creating::refused, Ownership::caller);
            if (!folder) return std::nullopt;
            // The timing file comes first, then the numbered frames found in the folder. Other
            // files there are not looked at, so they cannot cause a refusal.
            std::vector<std::string> names = {std::string(frame_timing_name)};
            for (const std::string& name : folder->names())
                if (is_numbered_frame(name)) names.push_back(name);
            reason = first_unreplaceable(destination, *folder, names);
            break;
        }
    }
    if (!reason) return std::nullopt;
    // For a pipe at out.gif this can read "cannot record to out.gif: it is a named pipe; ...",
    // with the hint about standard output after it.
    return "cannot record to " + destination + ": " + *reason;
}

}  // namespace zorblane
