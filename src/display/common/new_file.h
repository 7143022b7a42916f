// SPDX-License-Identifier: GPL-2.0-or-later
// A file written under a temporary name beside its destination and put in place only when
// complete. Both names are in a folder held open (common/folder.h), so the file ends up in that
// folder whatever becomes of its path meanwhile. The temporary file is created exclusively and
// never through a symbolic link, so a name planted beforehand is never written through; it is
// removed if the file is never completed, by the destructor or, through common/ending_signals.h,
// by a signal that abandons the run. In place it replaces an existing file only when asked to,
// and then the name itself: a link there is replaced, never followed.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "display/common/ending_signals.h"
#include "display/common/folder.h"

namespace zorblane {

// A new file that cannot be made or put in place; the message names the destination.
class NewFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What stands at name in the folder that a new file must never replace, even when replacing is
// allowed, in words for a message: "a directory" (the rename would fail only once the file is
// complete), "a named pipe", "a socket" or "a device" (each would become a plain file under
// whoever uses it). Empty for nothing there, a file, or a symbolic link, which is replaced
// rather than followed.
std::string unreplaceable(const Folder& folder, const std::string& name);

class NewFile {
  public:
    // Creates NAME.partial (or NAME.2.partial, ... when that name is taken) in the folder,
    // readable by all as the umask allows, opened for writing.
    NewFile(const Folder& folder, std::string name, Replacing replacing);
    // The same in the folder the destination's path names, opened for this file alone.
    NewFile(const std::filesystem::path& destination, Replacing replacing);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int descriptor() const { return descriptor_; }
    // Gives the descriptor to whoever closes it (a FILE*), which this no longer does.
    int release_descriptor();
    // The destination's path, for messages.
    std::filesystem::path destination() const { return folder_.shown(name_); }

    // Closes the descriptor if still held and renames the file into place. Throws NewFileError
    // (the file removed) when that fails, also when the destination exists and replacing was
    // refused.
    void complete();
    // Removes the temporary file.
    void discard();

  private:
    void create();

    Folder folder_;  // a descriptor of this file's own
    std::string name_, partial_;
    Replacing replacing_;
    int descriptor_ = -1;
    bool done_ = false;
    std::optional<PartialFile> removed_on_signal_;
};

}  // namespace zorblane
