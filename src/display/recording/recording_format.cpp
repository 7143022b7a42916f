// SPDX-License-Identifier: GPL-2.0-or-later
// Recording formats by ending.
#include "display/recording/recording_format.h"

#include <algorithm>
#include <cctype>

namespace zorblane {
namespace {

constexpr VideoContainer containers[] = {
    {".mp4", "mp4", "libx264", false},      {".webm", "webm", "libvpx-vp9", true},
    {".mkv", "matroska", "libx264", false}, {".mov", "mov", "libx264", false},
    {".avi", "avi", "libx264", false},
};

// The ending of the path's last part in lower case, from its last dot; empty for none. A name
// that is only an ending (".gif") counts as one, so that it never silently becomes a folder.
std::string ending_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == path.npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == name.npos || name == "." || name == "..") return "";
    std::string ending(name.substr(dot));
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return ending;
}

}  // namespace

std::optional<RecordingFormat> recording_format_of(std::string_view path) {
    const std::string ending = ending_of(path);
    if (ending.empty() || path.ends_with('/')) return RecordingFormat::frame_folder;
    if (ending == ".gif") return RecordingFormat::gif;
    for (const VideoContainer& container : containers)
        if (ending == container.ending) return RecordingFormat::video;
    return std::nullopt;
}

const VideoContainer& video_container_of(std::string_view path) {
    const std::string ending = ending_of(path);
    for (const VideoContainer& container : containers)
        if (ending == container.ending) return container;
    return containers[0];
}

std::string known_recording_endings() {
    std::string endings = ".gif";
    for (const VideoContainer& container : containers)
        endings += ", " + std::string(container.ending);
    return endings;
}

}  // namespace zorblane
