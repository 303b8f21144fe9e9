#include "platform/render/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace eng {

namespace {

// A common CJK ideograph: a font that has it covers Chinese text.
constexpr FcChar32 kProbeGlyph = 0x4E2D;

bool hasProbe(FcPattern* p) {
    FcCharSet* cs = nullptr;
    return FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch && cs && FcCharSetHasChar(cs, kProbeGlyph);
}

bool fileOf(FcPattern* p, std::string& path, int& index) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
    int idx = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &idx) != FcResultMatch) idx = 0;
    path = reinterpret_cast<const char*>(file);
    index = idx;
    return true;
}

struct FoundFont {
    bool ok = false;
    std::string path;
    int index = 0;
    std::string why;
};

FoundFont lookUpChineseFont() {
    FoundFont r;
    if (!FcInit()) {
        r.why = "fontconfig could not be initialised";
        return r;
    }
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
        if (hasProbe(m)) r.ok = fileOf(m, r.path, r.index);
        FcPatternDestroy(m);
    }
    if (!r.ok) {
        // The best match may be a Latin fallback; take the first candidate that has the glyphs.
        if (FcFontSet* set = FcFontSort(nullptr, pat, FcTrue, nullptr, &res)) {
            for (int i = 0; i < set->nfont && !r.ok; ++i)
                if (hasProbe(set->fonts[i])) r.ok = fileOf(set->fonts[i], r.path, r.index);
            FcFontSetDestroy(set);
        }
    }
    FcPatternDestroy(pat);
    // Only the file name is needed from here on; this also frees what parsing the configuration kept.
    FcFini();
    if (!r.ok) r.why = "fontconfig found no font with Chinese glyphs (install fonts-wqy-microhei)";
    return r;
}

}  // namespace

bool findChineseFont(std::string& path, int& index, std::string* why) {
    static std::once_flag once;
    static FoundFont found;
    std::call_once(once, [] { found = lookUpChineseFont(); });
    if (!found.ok) {
        if (why) *why = found.why;
        return false;
    }
    path = found.path;
    index = found.index;
    return true;
}

}  // namespace eng
