// SPDX-License-Identifier: GPL-2.0-or-later
// New files under temporary names.
#include "display/common/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zorblane {

// Creates a file under a temporary name, which complete() then renames into place or discard()
// unlinks. Both set done_, so the destructor's discard() removes nothing once either has run. A
// descriptor taken with release_descriptor() is the taker's to close, and buffered data must be
// flushed before complete().
NewFile::NewFile(std::filesystem::path destination, Replacing replacing)
    : destination_(std::move(destination)), replacing_(replacing) {
    for (int attempt = 1; attempt <= 100; ++attempt) {
        char ending[32];
        std::snprintf(ending, sizeof ending, attempt == 1 ? ".partial" : ".%d.partial", attempt);
        partial_ = destination_;
        partial_ += ending;
        descriptor_ =
            ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a taken name is worth another attempt; a missing folder, say, would fail the same
        // way each time.
        if (descriptor_ >= 0 || errno != EEXIST) break;
    }
    if (descriptor_ < 0)
        throw NewFileError("cannot write " + destination_.string() + ": " + std::strerror(errno));
    removed_on_signal_.emplace(partial_.string());
}

NewFile::~NewFile() {
    discard();
}

int NewFile::release_descriptor() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

void NewFile::discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    // After a rename the temporary name may belong to another file, so it must not be unlinked
    // again.
    if (done_) return;
    done_ = true;
    ::unlink(partial_.c_str());
    removed_on_signal_.reset();
}

void NewFile::complete() {
    if (done_) return;
    // close() can report a late write error, so it comes before the rename. Releasing first keeps
    // discard() from closing the same number twice.
    if (descriptor_ >= 0 && ::close(release_descriptor()) != 0) {
        // Saved because discard() makes calls that can change errno.
        const int error = errno;
        discard();
        throw NewFileError("cannot write " + destination_.string() + ": " + std::strerror(error));
    }
    if (const int error = rename_file(partial_, destination_, replacing_)) {
        discard();
        throw NewFileError("cannot write " + destination_.string() + ": " +
                           (error == EEXIST ? std::string("a file of that name appeared meanwhile")
                                            : std::strerror(error)) +
                           "; the file was removed");
    }
    done_ = true;
    removed_on_signal_.reset();
}

int rename_file(const std::filesystem::path& from, const std::filesystem::path& to,
                Replacing replacing) {
    if (replacing == Replacing::allowed) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean the flag or the call is unsupported; any other error, EEXIST included, is the
    // final answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link is refused over an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

}  // namespace zorblane
