// The system clipboard's text, for programs that have one (a window). Game
// code gets it from the program that runs it and never meets the library
// behind it; a run without a window has none.
#pragma once

#include <string>

namespace eng {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False with the reason in `err`.
    virtual bool setText(const std::string& text, std::string& err) = 0;
    // An empty clipboard gives true and "".
    virtual bool getText(std::string& out, std::string& err) = 0;
};

}  // namespace eng
