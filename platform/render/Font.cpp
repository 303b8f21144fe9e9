#include "platform/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace eng {

namespace {

bool ttfReady(std::string* why) {
    // SDL_ttf needs no video subsystem; it is initialised once for the process.
    static std::once_flag once;
    static bool ok = false;
    static std::string error;
    std::call_once(once, [] {
        ok = TTF_Init() == 0;
        if (!ok) error = std::string("TTF_Init failed: ") + TTF_GetError();
    });
    if (!ok && why) *why = error;
    return ok;
}

}  // namespace

TextRaster::TextRaster() = default;

TextRaster::~TextRaster() {
    for (auto& [key, slot] : fonts_)
        if (slot.font) TTF_CloseFont(slot.font);
}

bool TextRaster::open(const std::string& path, int index, std::string* err) {
    if (!ttfReady(err)) return false;
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 24, index);
    if (!f) {
        if (err) {
            // SDL_ttf's own message may name the file already.
            const std::string why = TTF_GetError();
            *err = why.find(path) != std::string::npos ? "cannot use the font: " + why
                                                       : "cannot open font " + path + ": " + why;
        }
        return false;
    }
    TTF_CloseFont(f);
    for (auto& [key, slot] : fonts_)
        if (slot.font) TTF_CloseFont(slot.font);
    fonts_.clear();
    for (Entry& e : lru_) e.bm->cached = false;
    lru_.clear();
    byKey_.clear();
    bytes_ = 0;
    path_ = path;
    index_ = index;
    return true;
}

void TextRaster::setCache(bool on) {
    cacheOn_ = on;
    if (!on) {
        for (Entry& e : lru_) e.bm->cached = false;
        byKey_.clear();
        lru_.clear();
        bytes_ = 0;
    }
}

TTF_Font* TextRaster::font(int px, bool bold) {
    if (!ok()) return nullptr;
    px = std::clamp(px, kMinPixels, kMaxPixels);
    const int key = px * 2 + (bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        it->second.lastUse = ++useClock_;
        return it->second.font;
    }
    constexpr size_t kMaxFonts = 24;
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](auto& a, auto& b) { return a.second.lastUse < b.second.lastUse; });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    TTF_Font* f = TTF_OpenFontIndex(path_.c_str(), px, index_);
    if (!f) return nullptr;
    if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    fonts_[key] = {f, ++useClock_};
    return f;
}

int TextRaster::lineSkip(int px, bool bold) {
    TTF_Font* f = font(px, bold);
    return f ? TTF_FontLineSkip(f) : px;
}

int TextRaster::lineHeight(int px, bool bold) {
    TTF_Font* f = font(px, bold);
    return f ? TTF_FontHeight(f) : px;
}

bool TextRaster::rasterise(TTF_Font* f, std::string_view text, TextBitmap& out) {
    out.width = out.height = 0;
    out.alpha.clear();
    out.halo.clear();
    out.haloRadius = -1;
    if (text.empty()) return true;
    std::string s(text);  // SDL_ttf wants a terminated string
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return false;
    // The blended surface is ARGB8888: coverage lives in the alpha byte.
    const int w = surf->w, h = surf->h;
    out.width = w;
    out.height = h;
    out.alpha.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const bool locked = SDL_MUSTLOCK(surf) ? SDL_LockSurface(surf) == 0 : true;
    if (locked && surf->format->BytesPerPixel == 4) {
        const uint32_t amask = surf->format->Amask;
        const uint8_t ashift = surf->format->Ashift;
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(surf->pixels) + static_cast<size_t>(y) * surf->pitch;
            uint8_t* dst = out.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
                dst[x] = static_cast<uint8_t>((v & amask) >> ashift);
            }
        }
    }
    if (SDL_MUSTLOCK(surf) && locked) SDL_UnlockSurface(surf);
    SDL_FreeSurface(surf);
    return true;
}

std::shared_ptr<TextBitmap> TextRaster::line(std::string_view text, int px, bool bold) {
    if (px < kMinPixels) return nullptr;
    px = std::min(px, kMaxPixels);
    TTF_Font* f = font(px, bold);
    if (!f) return nullptr;
    if (!cacheOn_) {
        TTF_SetFontSize(f, px);  // drops SDL_ttf's glyph cache: rasterise from the outlines
        auto bm = std::make_shared<TextBitmap>();
        return rasterise(f, text, *bm) ? bm : nullptr;
    }
    keyBuf_.assign(text);
    keyBuf_.push_back('\0');
    keyBuf_ += std::to_string(px);
    keyBuf_.push_back(bold ? 'b' : 'r');
    if (auto it = byKey_.find(keyBuf_); it != byKey_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->bm;
    }
    Entry e;
    e.bm = std::make_shared<TextBitmap>();
    if (!rasterise(f, text, *e.bm)) return nullptr;
    e.key = keyBuf_;
    e.bm->cached = true;
    bytes_ += e.bm->bytes();
    lru_.push_front(std::move(e));
    byKey_.emplace(std::string_view(lru_.front().key), lru_.begin());
    std::shared_ptr<TextBitmap> bm = lru_.front().bm;
    evict();
    return bm;
}

int TextRaster::width(std::string_view text, int px, bool bold) {
    if (px < kMinPixels || text.empty()) return 0;
    px = std::min(px, kMaxPixels);
    if (cacheOn_) {
        keyBuf_.assign(text);
        keyBuf_.push_back('\0');
        keyBuf_ += std::to_string(px);
        keyBuf_.push_back(bold ? 'b' : 'r');
        if (auto it = byKey_.find(keyBuf_); it != byKey_.end()) return it->second->bm->width;
    }
    TTF_Font* f = font(px, bold);
    int w = 0, h = 0;
    const std::string s(text);
    return f && TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0 ? w : 0;
}

void TextRaster::evict() {
    // Never the newest: the caller is about to draw it.
    while (lru_.size() > 1 && (lru_.size() > kMaxEntries || bytes_ > kMaxBytes)) {
        Entry& old = lru_.back();
        bytes_ -= old.bm->bytes();
        old.bm->cached = false;
        byKey_.erase(std::string_view(old.key));
        lru_.pop_back();
    }
}

void TextRaster::ensureHalo(TextBitmap& bm, int radius) {
    radius = std::clamp(radius, 0, 16);
    if (bm.haloRadius == radius) return;
    const size_t before = bm.bytes();
    const int w = bm.width + 2 * radius, h = bm.height + 2 * radius;
    bm.halo.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    bm.haloRadius = radius;
    // Grow the coverage by a disc: each source pixel stamps its value around itself.
    std::vector<std::pair<int, int>> disc;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius + radius) disc.emplace_back(dx, dy);
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            const uint8_t a = bm.alpha[static_cast<size_t>(y) * static_cast<size_t>(bm.width) + static_cast<size_t>(x)];
            if (!a) continue;
            for (auto [dx, dy] : disc) {
                uint8_t& o = bm.halo[static_cast<size_t>(y + radius + dy) * static_cast<size_t>(w) +
                                     static_cast<size_t>(x + radius + dx)];
                if (a > o) o = a;
            }
        }
    if (bm.cached) bytes_ = bytes_ - before + bm.bytes();
}

}  // namespace eng
