/*
 * Turns UTF-8 text into coverage bitmaps and widths through one shared FreeType face. A line
 * request selects its pixel size with slot, looks in the line cache, and on a miss goes through
 * rasterise, layOut, glyph and renderGlyph; measuring makes the same layOut walk but builds no
 * bitmap. The face carries state between these calls: the size slot activated governs every later
 * load and kerning query, and each load overwrites the previous glyph's pixels. So slot must come
 * before any glyph work, and pixels must be copied out before the next glyph. Until open succeeds,
 * line gives nullptr and width gives 0.
 */
#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

std::string freetypeError(FT_Error e) {
    switch (e) {
        case FT_Err_Cannot_Open_Resource: return "cannot open the file";
        case FT_Err_Unknown_File_Format: return "not a font file";
        case FT_Err_Invalid_Argument: return "no such face in the file";
        default: break;
    }
    // FT_Error_String returns null when FreeType was built without its message table, hence the
    // number as a fallback.
    const char* s = FT_Error_String(e);
    return s ? s : "FreeType error " + std::to_string(e);
}

// 26.6 fixed point to whole pixels.
int ceilPixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
// Halves go up, also below zero: 96 (1.5 pixels) gives 2, and -96 gives -1.
int roundPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of UTF-8 text. A byte that does not start a
// well-formed character comes out as one U+FFFD, so broken text still lays
// out and never reads past its end.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // i moves on by one byte before any check, so every early return leaves the caller at the next
    // byte and the walk cannot stall.
    const size_t start = i++;
    const unsigned char b = byte(start);
    if (b < 0x80) return b;
    int more = 0;
    char32_t cp = 0, min = 0;
    if ((b & 0xE0) == 0xC0) more = 1, cp = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0) more = 2, cp = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0) more = 3, cp = b & 0x07, min = 0x10000;
    else return kReplacement;
    // A character cut off by the end of the text: E4 B8 alone has 2 bytes left and needs 3, so E4
    // becomes one U+FFFD, and B8, which starts nothing, becomes another on the next call.
    if (s.size() - start <= static_cast<size_t>(more)) return kReplacement;
    for (int n = 1; n <= more; ++n) {
        const unsigned char c = byte(start + static_cast<size_t>(n));
        if ((c & 0xC0) != 0x80) return kReplacement;
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    i = start + 1 + static_cast<size_t>(more);
    return cp;
}

// Sideways thickening for bold, in 26.6: a tenth of the size in whole
// pixels, so bold lines keep the widths they always had (none below 10).
FT_Pos boldStrength(int px) { return static_cast<FT_Pos>(px / 10) * 64; }

// Glyph loading: hinted outlines only, so bold can thicken them.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;

// Texts use a few hundred characters; a size that meets more starts its
// glyphs over.
constexpr size_t kMaxGlyphs = 8192;

// Copies a rendered glyph's coverage, top row first, rows packed.
void copyCoverage(const FT_Bitmap& b, uint8_t* to) {
    const size_t w = b.width;
    for (unsigned y = 0; y < b.rows; ++y) {
        // A negative pitch stores the rows bottom up.
        const unsigned row = b.pitch >= 0 ? y : b.rows - 1 - y;
        // The source steps by |pitch| and the target by w, so padding at the end of source rows is
        // left out.
        std::memcpy(to + static_cast<size_t>(y) * w, b.buffer + static_cast<ptrdiff_t>(row) * std::abs(b.pitch), w);
    }
}

}  // namespace

TextRaster::TextRaster() = default;

TextRaster::~TextRaster() { closeFace(); }

// The face goes before the library that owns it. With no font open both pointers are null and
// nothing is freed.
void TextRaster::closeFace() {
    sizes_.clear();  // FT_Done_Face frees the sizes
    glyphBytes_ = 0;
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
    face_ = nullptr;
    library_ = nullptr;
}

bool TextRaster::open(const std::string& path, int index, std::string* err) {
    FT_Library lib = nullptr;
    if (FT_Error e = FT_Init_FreeType(&lib)) {
        if (err) *err = "FreeType could not be initialised: " + freetypeError(e);
        return false;
    }
    FT_Face face = nullptr;
    std::string why;
    // The chain stops at the first failure and leaves its reason in why. Size 24 is only a probe;
    // slot makes a separate FT_Size for each size really used.
    if (FT_Error e = FT_New_Face(lib, path.c_str(), index, &face)) why = freetypeError(e);
    else if (!FT_IS_SCALABLE(face)) why = "not a scalable font";
    else if (FT_Error e2 = FT_Set_Pixel_Sizes(face, 0, 24)) why = freetypeError(e2);
    if (!why.empty()) {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
        if (err) *err = "cannot open font " + path + ": " + why;
        return false;
    }
    // The old font is released only once the new one has passed its checks, so a failed open
    // leaves the previous font and its cached lines in use.
    closeFace();
    library_ = lib;
    face_ = face;
    // Callers may still hold these bitmaps. Clearing the flag keeps a later ensureHalo on them
    // from changing bytes_, which no longer counts them.
    for (Entry& e : lru_) e.bm->cached = false;
    lru_.clear();
    byKey_.clear();
    bytes_ = 0;
    path_ = path;
    return true;
}

// Turning the cache off drops lines and glyphs, metrics included; turning it on keeps what is
// there and starts storing from the next line.
void TextRaster::setCache(bool on) {
    cacheOn_ = on;
    if (!on) {
        for (Entry& e : lru_) e.bm->cached = false;
        byKey_.clear();
        lru_.clear();
        bytes_ = 0;
        dropGlyphs();
    }
}

void TextRaster::dropGlyphs() {
    for (auto& [px, s] : sizes_) {
        s.glyphs.clear();
        s.bytes = 0;
    }
    glyphBytes_ = 0;
}

// Call this only when a line is finished, because placed_ points into the glyphs' coverage. Too
// many bytes over all sizes empties every size; too many glyphs in one size empties just that one.
void TextRaster::trimGlyphs(SizeSlot& s) {
    if (glyphBytes_ > kMaxGlyphBytes) {
        dropGlyphs();
    } else if (s.glyphs.size() > kMaxGlyphs) {
        glyphBytes_ -= s.bytes;
        s.glyphs.clear();
        s.bytes = 0;
    }
}

// Finds or makes the entry for a size and activates it in the face, also when it already exists,
// since another size may have been used in between. The pointer holds until the entry is evicted
// by a later call or the face is closed.
TextRaster::SizeSlot* TextRaster::slot(int px) {
    if (!ok()) return nullptr;
    px = std::clamp(px, kMinPixels, kMaxPixels);
    auto it = sizes_.find(px);
    if (it == sizes_.end()) {
        constexpr size_t kMaxSizes = 24;
        if (sizes_.size() >= kMaxSizes) {
            auto oldest = std::min_element(sizes_.begin(), sizes_.end(),
                                           [](auto& a, auto& b) { return a.second.lastUse < b.second.lastUse; });
            FT_Done_Size(oldest->second.size);
            glyphBytes_ -= oldest->second.bytes;
            sizes_.erase(oldest);
        }
        FT_Size size = nullptr;
        if (FT_New_Size(face_, &size)) return nullptr;
        // FT_Set_Pixel_Sizes changes the face's active size, so the new one must be activated
        // first or another entry's size would be altered.
        if (FT_Activate_Size(size) || FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px))) {
            FT_Done_Size(size);
            return nullptr;
        }
        // The line spans the face's ascender to its descender, rounded up; the
        // baseline sits `ascent` rows below its top.
        const FT_Fixed scale = size->metrics.y_scale;
        SizeSlot s;
        s.size = size;
        // With 1000 units per em, an ascender of 880 and 20 pixels, this is 17.6 pixels, rounded
        // up to 18.
        s.ascent = ceilPixels(FT_MulFix(face_->ascender, scale));
        // The sum is rounded once: with a descender of -120 the height is 20, where rounding both
        // parts up would give 21.
        s.height = ceilPixels(FT_MulFix(face_->ascender - face_->descender, scale));
        s.skip = ceilPixels(FT_MulFix(face_->height, scale));
        it = sizes_.emplace(px, std::move(s)).first;
    } else if (FT_Activate_Size(it->second.size)) {
        return nullptr;
    }
    it->second.lastUse = ++useClock_;
    return &it->second;
}

// Bold thickens only sideways, so it changes neither this nor lineHeight. Without a usable size
// both fall back to px.
int TextRaster::lineSkip(int px, bool bold) {
    const SizeSlot* s = slot(px);
    return s ? s->skip : px;
}

int TextRaster::lineHeight(int px, bool bold) {
    const SizeSlot* s = slot(px);
    return s ? s->height : px;
}

// Leaves the result in the face's glyph slot. At 24 pixels bold adds 2 whole pixels of width.
// Bitmaps with ink must be 8-bit grey, as copyCoverage reads one byte per pixel.
bool TextRaster::renderGlyph(uint32_t glyph, int px, bool bold) {
    if (FT_Load_Glyph(face_, glyph, kLoadFlags)) return false;
    FT_GlyphSlot g = face_->glyph;
    if (bold && g->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&g->outline, boldStrength(px), 0);
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL)) return false;
    return g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || g->bitmap.width == 0 || g->bitmap.rows == 0;
}

const TextRaster::Glyph* TextRaster::glyph(SizeSlot& s, char32_t codePoint, int px, bool bold, Need need) {
    // 'A' (65) has key 130 when regular and 131 when bold.
    const uint32_t key = static_cast<uint32_t>(codePoint) * 2 + (bold ? 1 : 0);
    auto it = s.glyphs.find(key);
    // Fresh never returns here, because its caller reads the pixels from the face's slot. An entry
    // that has only metrics is drawn again when Kept is asked for.
    if (it != s.glyphs.end() && (need == Need::Metrics || (need == Need::Kept && it->second.kept)))
        return &it->second;
    const bool fresh = it == s.glyphs.end();
    if (fresh) it = s.glyphs.emplace(key, Glyph{}).first;
    Glyph& g = it->second;
    if (fresh) g.index = FT_Get_Char_Index(face_, codePoint);  // 0: the face's missing-glyph box
    if (!renderGlyph(g.index, px, bold)) {
        // A new entry is removed on failure, so that it is not later taken for a glyph without
        // ink.
        if (fresh) s.glyphs.erase(it);
        return nullptr;
    }
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& b = slot->bitmap;
    g.advance = slot->advance.x;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const bool ink = b.width > 0 && b.rows > 0;
    g.width = ink ? static_cast<int>(b.width) : 0;
    g.rows = ink ? static_cast<int>(b.rows) : 0;
    if (need == Need::Kept) {
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
        if (ink) copyCoverage(b, g.coverage.data());
        g.kept = true;
        // Reached only while the entry has no stored coverage, so its bytes are counted once.
        s.bytes += g.coverage.size();
        glyphBytes_ += g.coverage.size();
    }
    return &g;
}

template <class Inked>
bool TextRaster::layOut(SizeSlot& s, std::string_view text, int px, bool bold, Need need, int& minX, int& maxX,
                        Inked&& inked) {
    const bool kerning = FT_HAS_KERNING(face_);
    FT_Pos pen = 0;
    uint32_t prev = 0;
    // Both ends start at 0, so the extent always includes the pen's origin; a first glyph reaching
    // 2 pixels to its left gives minX = -2.
    minX = maxX = 0;
    for (size_t i = 0; i < text.size();) {
        const Glyph* g = glyph(s, nextCodePoint(text, i), px, bold, need);
        if (!g) return false;
        // Index 0 is the missing-glyph box, and also prev at the start of a line; neither is
        // kerned.
        if (kerning && prev && g->index) {
            FT_Vector k;
            if (!FT_Get_Kerning(face_, prev, g->index, FT_KERNING_DEFAULT, &k)) pen += k.x;
        }
        prev = g->index;
        if (g->width > 0) {
            const int x = roundPixels(pen) + g->left;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + g->width);
            // Must run before the next glyph is looked up: in Fresh mode the pixels exist only in
            // the face's slot.
            inked(*g, x);
        }
        pen += g->advance;
        // Counting the pen as well as the ink gives trailing spaces their width.
        maxX = std::max(maxX, roundPixels(pen));
    }
    return true;
}

void TextRaster::setKey(std::string_view text, int px, bool bold) {
    keyBuf_.assign(text);
    // Without a separator, "1" at 24 and "12" at 4 would share a key. Size and style contain no
    // NUL, so the last one always ends the text.
    keyBuf_.push_back('\0');
    keyBuf_ += std::to_string(px);
    keyBuf_.push_back(bold ? 'b' : 'r');
}

bool TextRaster::rasterise(SizeSlot& s, std::string_view text, int px, bool bold, TextBitmap& out) {
    out.width = out.height = 0;
    out.alpha.clear();
    out.halo.clear();
    out.haloRadius = -1;
    if (text.empty()) return true;
    // Place every glyph, noting where its coverage is; the line's extent is
    // known only at the end. Without the cache each one is drawn afresh.
    placed_.clear();
    scratch_.clear();
    const Need need = cacheOn_ ? Need::Kept : Need::Fresh;
    int minX = 0, maxX = 0;
    const bool laidOut = layOut(s, text, px, bold, need, minX, maxX, [&](const Glyph& g, int x) {
        Placed p;
        p.x = x;
        p.top = s.ascent - g.top;
        p.width = g.width;
        p.rows = g.rows;
        if (need == Need::Kept) {
            // Inserting into an unordered_map does not move its elements, so this pointer survives
            // the glyphs that follow.
            p.kept = g.coverage.data();
        } else {
            // An offset, not a pointer, since scratch_ may move as it grows.
            p.at = scratch_.size();
            scratch_.resize(p.at + static_cast<size_t>(p.width) * static_cast<size_t>(p.rows));
            copyCoverage(face_->glyph->bitmap, scratch_.data() + p.at);
        }
        placed_.push_back(p);
    });
    if (!laidOut) return false;
    const int w = maxX - minX, h = s.height;
    out.width = w;
    out.height = h;
    out.alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (const Placed& p : placed_) {
        const uint8_t* from = p.kept ? p.kept : scratch_.data() + p.at;
        // Rows above or below the line box are cut, as the box is all a line owns.
        const int y0 = std::max(0, -p.top), y1 = std::min(p.rows, h - p.top);
        // With ascent 18 and a glyph top of 20, p.top is -2 and the first two rows are skipped,
        // which keeps p.top + y from going negative. Columns need no cut, as layOut widened the
        // extent over every inked glyph.
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = from + static_cast<size_t>(y) * static_cast<size_t>(p.width);
            uint8_t* dst = out.alpha.data() + static_cast<size_t>(p.top + y) * static_cast<size_t>(w) +
                           static_cast<size_t>(p.x - minX);
            // Neighbours that overlap keep the stronger coverage.
            for (int x = 0; x < p.width; ++x) dst[x] = std::max(dst[x], src[x]);
        }
    }
    trimGlyphs(s);
    return true;
}

std::shared_ptr<TextBitmap> TextRaster::line(std::string_view text, int px, bool bold) {
    if (px < kMinPixels) return nullptr;
    // Clamped before the key is made, so all larger sizes share the entry for kMaxPixels.
    px = std::min(px, kMaxPixels);
    SizeSlot* s = slot(px);
    if (!s) return nullptr;
    if (!cacheOn_) {
        auto bm = std::make_shared<TextBitmap>();
        return rasterise(*s, text, px, bold, *bm) ? bm : nullptr;
    }
    setKey(text, px, bold);
    if (auto it = byKey_.find(keyBuf_); it != byKey_.end()) {
        // splice relinks the node without moving the entry, so the iterators and key views in
        // byKey_ stay valid.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->bm;
    }
    Entry e;
    e.bm = std::make_shared<TextBitmap>();
    if (!rasterise(*s, text, px, bold, *e.bm)) return nullptr;
    e.key = keyBuf_;
    e.bm->cached = true;
    bytes_ += e.bm->bytes();
    lru_.push_front(std::move(e));
    // The map's key is a view of the string inside the list node, so it is taken after the entry
    // has moved there.
    byKey_.emplace(std::string_view(lru_.front().key), lru_.begin());
    std::shared_ptr<TextBitmap> bm = lru_.front().bm;
    evict();
    return bm;
}

int TextRaster::width(std::string_view text, int px, bool bold) {
    if (px < kMinPixels || text.empty()) return 0;
    px = std::min(px, kMaxPixels);
    if (cacheOn_) {
        setKey(text, px, bold);
        // A hit here does not move the line to the front; measuring does not count as use.
        if (auto it = byKey_.find(keyBuf_); it != byKey_.end()) return it->second->bm->width;
    }
    SizeSlot* s = slot(px);
    if (!s) return 0;
    // The walk rasterise makes, on the glyphs' metrics.
    int minX = 0, maxX = 0;
    // With the cache on, coverage is stored while measuring, so drawing the same text next finds
    // its glyphs ready.
    if (!layOut(*s, text, px, bold, cacheOn_ ? Need::Kept : Need::Metrics, minX, maxX, [](const Glyph&, int) {}))
        return 0;
    trimGlyphs(*s);
    return maxX - minX;
}

void TextRaster::evict() {
    // Never the newest: the caller is about to draw it.
    while (lru_.size() > 1 && (lru_.size() > kMaxEntries || bytes_ > kMaxBytes)) {
        Entry& old = lru_.back();
        bytes_ -= old.bm->bytes();
        old.bm->cached = false;
        // The map entry goes first, as its key views the string that pop_back destroys. The bitmap
        // itself lives on while a caller holds it.
        byKey_.erase(std::string_view(old.key));
        lru_.pop_back();
    }
}

// A bitmap holds one halo at a time, so asking for another radius builds it anew. Growth in bytes_
// is evened out by evict at the next newly cached line.
void TextRaster::ensureHalo(TextBitmap& bm, int radius) {
    radius = std::clamp(radius, 0, 16);
    if (bm.haloRadius == radius) return;
    const size_t before = bm.bytes();
    const int w = bm.width + 2 * radius, h = bm.height + 2 * radius;
    bm.halo.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    bm.haloRadius = radius;
    // Grow the coverage by a disc: each source pixel stamps its value around itself.
    std::vector<std::pair<int, int>> disc;
    // Adding radius to the squared limit rounds the disc: for radius 2 the limit is 6, so (2, 1)
    // is in, (2, 2) is out, and 21 offsets remain.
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
                // The strongest value wins, so the order of the stamps does not matter.
                if (a > o) o = a;
            }
        }
    // Only bitmaps still in the cache are counted, so the change in size is applied to those
    // alone.
    if (bm.cached) bytes_ = bytes_ - before + bm.bytes();
}

}  // namespace eng
