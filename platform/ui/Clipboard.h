// The system clipboard's text, for programs that have one (a window, a
// page). Game code gets it from the program that runs it and never meets the
// library behind it; a run without a window has none.
#pragma once

#include <functional>
#include <string>

namespace eng {

class Clipboard {
public:
    // What a read gives: the text (an empty clipboard gives ok and ""), or
    // the reason it could not be read.
    using ReadDone = std::function<void(bool ok, const std::string& text, const std::string& err)>;

    virtual ~Clipboard() = default;
    // False with the reason in `err`. A page's clipboard takes the text
    // later; a failure then is only logged.
    virtual bool setText(const std::string& text, std::string& err) = 0;
    // Reads the text and hands it to `done` on the game thread: at once in a
    // window, in a later frame in a page (the browser may ask the player).
    virtual void getText(ReadDone done) = 0;
};

}  // namespace eng
