// SPDX-License-Identifier: GPL-2.0-or-later
// A recording's bytes on their way to its file or to standard output, buffered and every write
// checked. A pipe is written in pieces it has room for, so that an ending signal held while its
// reader has stopped is seen: the writes then wait only so long (ending_patience) before they
// give up. Why a write failed is kept in words, the file size limit named as such.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zorblane {

class RecordingOutput {
  public:
    // Writes to descriptor, which stays the caller's to close.
    explicit RecordingOutput(int descriptor);

    // Each false once a write has failed; failure() then says why, and nothing more is written.
    bool write(const void* bytes, std::size_t size);
    bool flush();
    const std::string& failure() const { return failure_; }

  private:
    bool write_through(const char* bytes, std::size_t size);

    int descriptor_;
    bool pipe_ = false;  // anything but a regular file or a block device
    std::vector<char> buffer_;
    std::string failure_;
};

// Why a write to a file failed, in words: strerror's, or for EFBIG the file size limit by name.
std::string write_failure(int error);

}  // namespace zorblane
