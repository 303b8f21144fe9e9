// The browser build's findChineseFont: the font subset the site ships. The
// page puts it at /font.ttf before the game starts; under node (headless.js)
// it lies beside the script.
#include <emscripten/emscripten.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/render/FontFinder.h"

// The page's side, in JavaScript; EM_JS functions live at global scope.
// clang-format off
EM_JS_DEPS(idleBundledFont, "$stringToNewUTF8");
EM_JS(char*, scriptFolder, (), {
    const dir = (typeof __dirname === 'string') ? __dirname : '';
    return stringToNewUTF8(dir);
});
// clang-format on

namespace eng {

namespace {


bool regularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool findChineseFont(std::string& path, int& index, std::string* why) {
    index = 0;
    std::string candidates[2] = {"/font.ttf", ""};
    if (char* dir = scriptFolder()) {
        if (dir[0]) candidates[1] = std::string(dir) + "/font.ttf";
        free(dir);
    }
    for (const std::string& c : candidates) {
        if (!c.empty() && regularFile(c)) {
            path = c;
            return true;
        }
    }
    if (why) *why = "the font the site ships (font.ttf) is missing";
    return false;
}

}  // namespace eng
