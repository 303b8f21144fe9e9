// Reading a file that comes from outside the game (a save code, a settings
// file, a scenario script): only a regular file, never a pipe, a device or a
// folder, opened without blocking so that a pipe cannot hold the game, and
// read up to a bound that fits its use.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

// Reads all of `path` into `out`. False with the reason in `err` ("No such
// file or directory", "it is a named pipe, not a regular file", "it is
// larger than 64 KiB") when it cannot be opened, is not a regular file or
// holds more than `maxBytes`; `out` is then unchanged.
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& err);

// A size for messages: "512 bytes", "64 KiB", "4 MiB".
std::string describeBytes(size_t bytes);

}  // namespace eng
