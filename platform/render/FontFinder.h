// Finding a font with Chinese glyphs through fontconfig. Kept apart from the
// rasteriser so that a build without fontconfig (the web one) leaves this
// file out and names its font file instead.
//
// Depends on: fontconfig. Offers: findChineseFont for the Renderer.
#pragma once

#include <string>

namespace eng {

// A font file with Chinese glyphs (and its face index in a collection).
// Looked up once per process.
bool findChineseFont(std::string& path, int& index, std::string* why = nullptr);

}  // namespace eng
