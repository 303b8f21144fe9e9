// Text for the renderer: rasterising lines with FreeType and keeping the
// results. The font file comes from FontFinder (fontconfig) or is named.
//
// Lines are rendered as white coverage bitmaps and tinted when blended, so
// one bitmap serves every colour. With the cache on, bitmaps are kept by
// (text, pixel size, bold) in a least-recently-used cache bounded by entries
// and bytes, so labels whose texts keep changing do not grow memory. With it
// off, every line is rasterised again from the font outlines: the cost a
// frame pays without any cache. With it on, the glyphs' coverage is kept per
// size as well (bounded too), so a new line is put together from them.
// Glyph advances and ink boxes are kept either way, so measuring a line
// seldom draws anything.
//
// Lines are laid out glyph by glyph on whole pixels, with the face's kerning
// table where it has one (FreeType reads no OpenType positioning). Bold
// thickens the outlines sideways by a tenth of the size in whole pixels and
// keeps the advances, so bold lines stay as wide as they were drawn before.
//
// Depends on: FreeType. Offers: TextRaster for the Renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_SizeRec_;

namespace eng {

// Coverage of one rendered line (rows top to bottom, the baseline `ascent`
// pixels below the top), plus an optional halo: the coverage grown by
// haloRadius pixels on every side, for outlined text.
struct TextBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
    int haloRadius = -1;
    std::vector<uint8_t> halo;  // (width + 2r) x (height + 2r)
    bool cached = false;        // counted in the cache's bytes
    size_t bytes() const { return alpha.size() + halo.size(); }
};

class TextRaster {
public:
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxBytes = size_t{32} << 20;
    static constexpr size_t kMaxGlyphBytes = size_t{8} << 20;  // kept glyph coverage
    static constexpr int kMinPixels = 3;
    static constexpr int kMaxPixels = 512;

    TextRaster();
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // Opens the font (checked at one size); false with a message if unusable.
    bool open(const std::string& path, int index, std::string* err);
    bool ok() const { return !path_.empty(); }

    void setCache(bool on);
    bool cacheOn() const { return cacheOn_; }

    // One line of text at `px` pixels; nullptr if it cannot be drawn. Shared,
    // so a frame can hold its lines while the cache moves on.
    std::shared_ptr<TextBitmap> line(std::string_view text, int px, bool bold);
    // The width in pixels `line` would give, measured without drawing when
    // the line is not cached.
    int width(std::string_view text, int px, bool bold);
    // Fills bm.halo for the radius (kept with a cached line).
    void ensureHalo(TextBitmap& bm, int radius);
    // Distance between baselines, and the height of one line, in pixels.
    int lineSkip(int px, bool bold);
    int lineHeight(int px, bool bold);

    size_t cachedLines() const { return lru_.size(); }
    size_t cachedBytes() const { return bytes_; }
    size_t keptGlyphBytes() const { return glyphBytes_; }

private:
    struct Entry {
        std::string key;
        std::shared_ptr<TextBitmap> bm;
    };
    // One glyph at one size: how it lays out and, while the cache is on, its
    // coverage.
    struct Glyph {
        uint32_t index = 0;        // in the face, for kerning
        long advance = 0;          // 26.6 pixels
        int left = 0, top = 0;     // the ink's left from the pen, its top above the baseline
        int width = 0, rows = 0;   // the ink's size; 0 x 0 for none
        bool kept = false;         // coverage holds the pixels
        std::vector<uint8_t> coverage;
    };
    struct SizeSlot {
        FT_SizeRec_* size = nullptr;
        int ascent = 0, height = 0, skip = 0;
        uint64_t lastUse = 0;
        std::unordered_map<uint32_t, Glyph> glyphs;  // by code point * 2 + bold
        size_t bytes = 0;                            // of their coverage
    };
    // Metrics: the layout only. Kept: with its coverage stored. Fresh: drawn
    // from the outline now, its pixels left in the face's glyph slot.
    enum class Need { Metrics, Kept, Fresh };
    // One glyph of a line being drawn: where, and its coverage (kept, or at
    // `at` in scratch_).
    struct Placed {
        int x = 0, top = 0, width = 0, rows = 0;
        const uint8_t* kept = nullptr;
        size_t at = 0;
    };
    SizeSlot* slot(int px);
    const Glyph* glyph(SizeSlot& s, char32_t codePoint, int px, bool bold, Need need);
    bool renderGlyph(uint32_t index, int px, bool bold);
    void trimGlyphs(SizeSlot& s);
    void dropGlyphs();
    // Lays the line out glyph by glyph (kerning, advances, whole pixels) and
    // calls inked(glyph, x) for each glyph with ink, right after the glyph was
    // looked up; minX..maxX is the line's extent. False when a glyph fails.
    template <class Inked>
    bool layOut(SizeSlot& s, std::string_view text, int px, bool bold, Need need, int& minX, int& maxX,
                Inked&& inked);
    bool rasterise(SizeSlot& s, std::string_view text, int px, bool bold, TextBitmap& out);
    // keyBuf_ = the cache key of a line.
    void setKey(std::string_view text, int px, bool bold);
    void closeFace();
    void evict();

    std::string path_;
    bool cacheOn_ = true;
    uint64_t useClock_ = 0;
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    std::unordered_map<int, SizeSlot> sizes_;  // by pixel size
    size_t glyphBytes_ = 0;  // kept coverage, all sizes
    std::vector<Placed> placed_;
    std::vector<uint8_t> scratch_;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> byKey_;
    size_t bytes_ = 0;
    std::string keyBuf_;
};

}  // namespace eng
