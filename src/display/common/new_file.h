// SPDX-License-Identifier: GPL-2.0-or-later
// A file written under a temporary name beside its destination and put in place only when
// complete. The temporary file is created exclusively and never through a symbolic link, so a
// name planted beforehand is never written through; it is removed if the file is never
// completed, by the destructor or, through common/ending_signals.h, by a signal that abandons
// the run. In place it replaces an existing file only when asked to.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "display/common/ending_signals.h"

namespace zorblane {

enum class Replacing { refused, allowed };

// A new file that cannot be made or put in place; the message names the destination.
class NewFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class NewFile {
  public:
    // Creates DESTINATION.partial (or DESTINATION.2.partial, ... when that name is taken),
    // readable by all as the umask allows, opened for writing.
    NewFile(std::filesystem::path destination, Replacing replacing);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int descriptor() const { return descriptor_; }
    // Gives the descriptor to whoever closes it (a FILE*, giflib), which this no longer does.
    int release_descriptor();
    const std::filesystem::path& partial_path() const { return partial_; }
    const std::filesystem::path& destination() const { return destination_; }

    // Closes the descriptor if still held and renames the file into place. Throws NewFileError
    // (the file removed) when that fails, also when the destination exists and replacing was
    // refused.
    void complete();
    // Removes the temporary file.
    void discard();

  private:
    std::filesystem::path destination_, partial_;
    Replacing replacing_;
    int descriptor_ = -1;
    bool done_ = false;
    std::optional<PartialFile> removed_on_signal_;
};

// Renames from onto to; with replacing refused, fails with EEXIST when to exists. Returns 0 or
// the errno.
int rename_file(const std::filesystem::path& from, const std::filesystem::path& to,
                Replacing replacing);

}  // namespace zorblane
