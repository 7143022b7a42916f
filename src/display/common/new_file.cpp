// SPDX-License-Identifier: GPL-2.0-or-later
// New files under temporary names, made and renamed by the folder's descriptor.
#include "display/common/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zorblane {
namespace {

// Runs in the constructor's initialiser list, where a FolderError would otherwise escape. Turning
// it into NewFileError leaves callers one type to catch for any failure to make the file.
Folder folder_for(const std::filesystem::path& destination) {
    try {
        return Folder::of_file(destination);
    } catch (const FolderError& error) {
        throw NewFileError("cannot write " + destination.string() + ": " + error.what());
    }
}

}  // namespace

std::string unreplaceable(const Folder& folder, const std::string& name) {
    struct stat status {};
    // Without following links, a link to a directory is judged as a link and falls to the default
    // case, so it may be replaced. A name that cannot be looked up also gives the empty string.
    if (::fstatat(folder.descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return "";
    switch (status.st_mode & S_IFMT) {
        case S_IFDIR:
            return "a directory";
        case S_IFIFO:
            return "a named pipe";
        case S_IFSOCK:
            return "a socket";
        case S_IFCHR:
        case S_IFBLK:
            return "a device";
        default:
            return "";
    }
}

// Takes its own duplicate of the folder, so the caller's Folder may be closed before this file is
// completed or discarded.
NewFile::NewFile(const Folder& folder, std::string name, Replacing replacing)
    : folder_(folder.duplicate()), name_(std::move(name)), replacing_(replacing) {
    create();
}

// For "out/a.png" the folder is "out" and the name "a.png"; the folder must open before create()
// can use its descriptor.
NewFile::NewFile(const std::filesystem::path& destination, Replacing replacing)
    : folder_(folder_for(destination)),
      name_(destination.filename().string()),
      replacing_(replacing) {
    create();
}

void NewFile::create() {
    for (int attempt = 1; attempt <= 100; ++attempt) {
        char ending[32];
        std::snprintf(ending, sizeof ending, attempt == 1 ? ".partial" : ".%d.partial", attempt);
        partial_ = name_ + ending;
        descriptor_ = ::openat(folder_.descriptor(), partial_.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a taken name is worth another try: ".partial", then ".2.partial", up to
        // ".100.partial". Any other error ends the loop at once with errno still telling why.
        if (descriptor_ >= 0 || errno != EEXIST) break;
    }
    if (descriptor_ < 0)
        throw NewFileError("cannot write " + destination().string() + ": " + std::strerror(errno));
    removed_on_signal_.emplace(folder_.descriptor(), partial_, destination().string());
}

NewFile::~NewFile() {
    discard();
}

int NewFile::release_descriptor() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

// May be called repeatedly, and after complete(), when done_ keeps it from touching the name
// again.
void NewFile::discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (done_) return;
    done_ = true;
    folder_.remove(partial_);
    removed_on_signal_.reset();
}

void NewFile::complete() {
    if (done_) return;
    // The descriptor is released before the close result is known, so discard() cannot close the
    // same number twice. After release_descriptor() it is already -1 and this step is skipped.
    if (descriptor_ >= 0 && ::close(release_descriptor()) != 0) {
        // Saved first, as the calls in discard() may change errno.
        const int error = errno;
        discard();
        throw NewFileError("cannot write " + destination().string() + ": " + std::strerror(error));
    }
    if (const int error = folder_.rename(partial_, name_, replacing_)) {
        discard();
        throw NewFileError("cannot write " + destination().string() + ": " +
                           (error == EEXIST ? std::string("a file of that name appeared meanwhile")
                                            : std::strerror(error)) +
                           "; the file was removed");
    }
    done_ = true;
    removed_on_signal_.reset();
}

}  // namespace zorblane
