// SPDX-License-Identifier: GPL-2.0-or-later
// A folder held open by a descriptor, so that the files made, renamed and removed in it stay in
// that folder whatever becomes of its path meanwhile: a folder swapped for a link mid-run, or a
// link planted at a file's name, redirects nothing. The path is walked one part at a time
// without the kernel following any link; a symbolic link on the way is followed only when it is
// the caller's own or root's, as another user's link (planted in /tmp, say) could lead anywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorblane {

enum class Replacing { refused, allowed };

// Whether the missing folders of a path are made (as mkdir -p would).
enum class Creating { refused, allowed };
// Whether the folder itself must belong to the caller: where files of its are removed by
// pattern, another user's folder (one made beforehand in /tmp, say) is refused.
enum class Ownership { anyone, caller };

// A folder that cannot be opened; the message is one line naming the part of the path at fault.
class FolderError : public std::runtime_error {
  public:
    // path: a part is missing, no folder, not to be entered; trust: another user's link or
    // folder; resources: out of descriptors or memory.
    enum class Cause { path, trust, resources };
    FolderError(const std::string& message, Cause cause)
        : std::runtime_error(message), cause_(cause) {}
    Cause cause() const { return cause_; }

  private:
    Cause cause_;
};

// Why a folder could not be opened, as a value rather than an exception.
struct FolderFailure {
    std::string reason;
    FolderError::Cause cause = FolderError::Cause::path;
};

class Folder {
  public:
    // Throws FolderError.
    static Folder open(const std::filesystem::path& path, Creating creating = Creating::refused,
                       Ownership ownership = Ownership::anyone);
    // The folder a file's path names it in ("." for a bare name), opened as above.
    static Folder of_file(const std::filesystem::path& file);
    // The same without throwing: nothing, and why in failure. For callers that must not touch
    // an exception object of a type not seen before while short of descriptors (the
    // sanitizers' checks of one need a descriptor of their own).
    static std::optional<Folder> try_open(const std::filesystem::path& path, FolderFailure& failure,
                                          Creating creating = Creating::refused,
                                          Ownership ownership = Ownership::anyone);
    static std::optional<Folder> try_of_file(const std::filesystem::path& file,
                                             FolderFailure& failure);

    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // Another descriptor of the same folder, for whoever outlives this one.
    Folder duplicate() const;

    // An O_PATH descriptor: for the *at calls, never for reading.
    int descriptor() const { return descriptor_; }
    // The path it was opened by, for messages.
    const std::filesystem::path& path() const { return path_; }
    // A name in it as a path for messages: the bare name in ".".
    std::filesystem::path shown(const std::string& name) const;

    // Whether anything has the name: a file, a folder, a link, dangling or not.
    bool holds(const std::string& name) const;
    // The names it holds, in no order; empty when it cannot be read.
    std::vector<std::string> names() const;
    // Removes the name itself (a link, never what it leads to); 0 or the errno.
    int remove(const std::string& name) const;
    // Renames within the folder; with replacing refused, fails with EEXIST when to exists.
    // 0 or the errno.
    int rename(const std::string& from, const std::string& to, Replacing replacing) const;

  private:
    Folder(int descriptor, std::filesystem::path path);
    // The folder's O_PATH descriptor, or -1 with failure said.
    static int walk(const std::filesystem::path& given, Creating creating, Ownership ownership,
                    FolderFailure& failure);

    int descriptor_ = -1;
    std::filesystem::path path_;
};

}  // namespace zorblane
