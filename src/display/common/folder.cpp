// SPDX-License-Identifier: GPL-2.0-or-later
// Opening folders part by part, and the files in them by descriptor.
#include "display/common/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

namespace zorblane {
namespace {

// As many links as the kernel follows in one path.
constexpr int most_links = 40;

// One part of the path still to walk, with how to name it in a message.
struct Part {
    std::string name;
    std::filesystem::path shown;
};

// The parts of a path, each shown as the path up to it; a leading "/" is left to the caller.
std::deque<Part> parts_of(const std::filesystem::path& path, const std::filesystem::path& base) {
    std::deque<Part> parts;
    std::filesystem::path shown = base;
    for (const auto& part : path.relative_path()) {
        if (part.empty()) continue;  // a trailing "/"
        shown /= part;
        parts.push_back({part.string(), shown});
    }
    return parts;
}

// The caller's own links and root's are followed; anyone else's could lead anywhere.
bool trusted_owner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

class Descriptor {
  public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset(int descriptor) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = descriptor;
    }
    int get() const { return descriptor_; }
    int release() { return std::exchange(descriptor_, -1); }

  private:
    int descriptor_;
};

// Notes the reason, and which part of the path it concerns when that is not the whole of it.
int failed(FolderFailure& failure, const std::filesystem::path& given,
           const std::filesystem::path& part, const std::string& reason,
           FolderError::Cause cause = FolderError::Cause::path) {
    failure = {part == given ? reason : reason + " at " + part.string(), cause};
    return -1;
}

int failed_errno(FolderFailure& failure, const std::filesystem::path& given,
                 const std::filesystem::path& part, int error) {
    // The program's own shortage has nothing to do with any part of the path.
    if (error == EMFILE || error == ENFILE || error == ENOMEM)
        return failed(failure, part, part, std::strerror(error), FolderError::Cause::resources);
    return failed(failure, given, part, std::strerror(error));
}

}  // namespace

Folder::Folder(int descriptor, std::filesystem::path path)
    : descriptor_(descriptor), path_(std::move(path)) {}

Folder::~Folder() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

Folder::Folder(Folder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

Folder Folder::duplicate() const {
    const int copy = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) throw FolderError(std::strerror(errno), FolderError::Cause::resources);
    return Folder(copy, path_);
}

int Folder::walk(const std::filesystem::path& given, Creating creating, Ownership ownership,
                 FolderFailure& failure) {
    Descriptor current(::open(given.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (current.get() < 0) return failed_errno(failure, given, given, errno);
    std::deque<Part> parts = parts_of(given, given.is_absolute() ? "/" : "");
    // The path as messages name it when the fault is the folder itself.
    const std::filesystem::path whole = parts.empty() ? given : parts.back().shown;
    std::filesystem::path shown = given;
    int links = 0;
    while (!parts.empty()) {
        const Part part = std::move(parts.front());
        parts.pop_front();
        shown = part.shown;
        Descriptor next(
            ::openat(current.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0 && errno == ENOENT && creating == Creating::allowed) {
            // Made here, then opened without following: a link that takes its place meanwhile
            // is met below like any other.
            if (::mkdirat(current.get(), part.name.c_str(), 0777) != 0 && errno != EEXIST)
                return failed_errno(failure, whole, shown, errno);
            next.reset(::openat(current.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        if (next.get() < 0) return failed_errno(failure, whole, shown, errno);
        struct stat status {};
        if (::fstat(next.get(), &status) != 0) return failed_errno(failure, whole, shown, errno);
        if (S_ISDIR(status.st_mode)) {
            current.reset(next.release());
            continue;
        }
        if (!S_ISLNK(status.st_mode)) return failed_errno(failure, whole, shown, ENOTDIR);
        if (!trusted_owner(status.st_uid))
            return failed(failure, whole, shown,
                          "another user's symbolic link, which is not followed",
                          FolderError::Cause::trust);
        if (++links > most_links) return failed_errno(failure, whole, shown, ELOOP);
        // The link read through its own descriptor: the one whose owner was checked.
        char target[4096];
        const ssize_t length = ::readlinkat(next.get(), "", target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target)
            return failed_errno(failure, whole, shown, length < 0 ? errno : ENAMETOOLONG);
        const std::filesystem::path leads_to(std::string(target, static_cast<std::size_t>(length)));
        std::deque<Part> more =
            parts_of(leads_to, leads_to.is_absolute() ? "/" : shown.parent_path());
        if (leads_to.is_absolute()) {
            current.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (current.get() < 0) return failed_errno(failure, whole, shown, errno);
        }
        parts.insert(parts.begin(), more.begin(), more.end());
    }
    if (ownership == Ownership::caller) {
        struct stat status {};
        if (::fstat(current.get(), &status) != 0) return failed_errno(failure, whole, given, errno);
        if (status.st_uid != ::geteuid())
            return failed(failure, whole, whole, "another user's folder",
                          FolderError::Cause::trust);
    }
    return current.release();
}

Folder Folder::open(const std::filesystem::path& path, Creating creating, Ownership ownership) {
    FolderFailure failure;
    std::optional<Folder> folder = try_open(path, failure, creating, ownership);
    if (!folder) throw FolderError(failure.reason, failure.cause);
    return std::move(*folder);
}

std::optional<Folder> Folder::try_open(const std::filesystem::path& path, FolderFailure& failure,
                                       Creating creating, Ownership ownership) {
    const std::filesystem::path given = path.empty() ? "." : path;
    const int descriptor = walk(given, creating, ownership, failure);
    if (descriptor < 0) return std::nullopt;
    return Folder(descriptor, given);
}

Folder Folder::of_file(const std::filesystem::path& file) {
    return open(file.parent_path());
}

std::optional<Folder> Folder::try_of_file(const std::filesystem::path& file,
                                          FolderFailure& failure) {
    return try_open(file.parent_path(), failure);
}

std::filesystem::path Folder::shown(const std::string& name) const {
    return path_ == "." ? std::filesystem::path(name) : path_ / name;
}

bool Folder::holds(const std::string& name) const {
    struct stat status {};
    return ::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

std::vector<std::string> Folder::names() const {
    std::vector<std::string> names;
    const int readable = ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0) return names;
    DIR* listing = ::fdopendir(readable);
    if (!listing) {
        ::close(readable);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

int Folder::remove(const std::string& name) const {
    return ::unlinkat(descriptor_, name.c_str(), 0) == 0 ? 0 : errno;
}

int Folder::rename(const std::string& from, const std::string& to, Replacing replacing) const {
    if (replacing == Replacing::allowed)
        return ::renameat(descriptor_, from.c_str(), descriptor_, to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(descriptor_, from.c_str(), descriptor_, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link is refused over an existing name too.
    if (::linkat(descriptor_, from.c_str(), descriptor_, to.c_str(), 0) != 0) return errno;
    ::unlinkat(descriptor_, from.c_str(), 0);
    return 0;
}

}  // namespace zorblane
