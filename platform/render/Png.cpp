/*
 * Converts between Image32 and 8-bit RGBA PNG files through libpng's simplified API. Writing
 * checks the size against the pixel count, flattens the pixels to bytes and passes them on in one
 * call. Reading takes two calls, the header and then the pixels, and packs the bytes back into
 * words with red lowest.
 */
#include "platform/render/Png.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <vector>

namespace eng {

namespace {

// Image32 keeps R, G, B, A in memory order only on little-endian machines.
std::vector<uint8_t> toBytes(const Image32& img) {
    std::vector<uint8_t> bytes(img.pixels.size() * 4);
    if constexpr (std::endian::native == std::endian::little) {
        if (!bytes.empty()) std::memcpy(bytes.data(), img.pixels.data(), bytes.size());
    } else {
        // Shifting takes red from the low bits whatever the machine's byte order: 0x80FF0010
        // becomes 10, 00, FF, 80.
        for (size_t i = 0; i < img.pixels.size(); ++i)
            for (int c = 0; c < 4; ++c) bytes[i * 4 + c] = static_cast<uint8_t>(img.pixels[i] >> (8 * c));
    }
    return bytes;
}

}  // namespace

bool writePng(const Image32& img, const std::string& path, std::string* err) {
    // libpng will read height rows of width * 4 bytes, so the buffer must match. The product is
    // taken in size_t because two ints could overflow.
    if (img.width <= 0 || img.height <= 0 ||
        img.pixels.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height)) {
        if (err) *err = "no image to write";
        return false;
    }
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(img.width);
    pi.height = static_cast<png_uint_32>(img.height);
    pi.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes = toBytes(img);
    if (!png_image_write_to_file(&pi, path.c_str(), 0, bytes.data(), img.width * 4, nullptr)) {
        if (err) *err = "cannot write " + path + ": " + pi.message;
        png_image_free(&pi);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, Image32& out, std::string* err) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) {
        if (err) *err = "cannot read " + path + ": " + pi.message;
        png_image_free(&pi);
        return false;
    }
    // Must be set between the two calls: the first stores the file's own format here, and
    // replacing it makes libpng convert to RGBA. PNG_IMAGE_SIZE below depends on it too.
    pi.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(pi));
    if (!png_image_finish_read(&pi, nullptr, bytes.data(), 0, nullptr)) {
        if (err) *err = "cannot decode " + path + ": " + pi.message;
        png_image_free(&pi);
        return false;
    }
    // out is touched only after decoding succeeded, so a failed read leaves the caller's image as
    // it was.
    out.width = static_cast<int>(pi.width);
    out.height = static_cast<int>(pi.height);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<uint32_t>(bytes[i * 4]) | static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
                        static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 | static_cast<uint32_t>(bytes[i * 4 + 3]) << 24;
    return true;
}

}  // namespace eng
