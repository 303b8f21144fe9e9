// PNG files for rendered images (libpng's simplified API), RGBA 8-bit.
//
// Depends on: Image, libpng. Offers: writing a frame to disk and
// reading one back (tests, tools).
#pragma once

#include <string>

#include "platform/draw/Image.h"

namespace eng {

// False (and a message) if the file cannot be written.
bool writePng(const Image32& img, const std::string& path, std::string* err = nullptr);
// False (and a message) if the file is missing or not a PNG.
bool readPng(const std::string& path, Image32& out, std::string* err = nullptr);

}  // namespace eng
