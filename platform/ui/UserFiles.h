// Files the player takes away or hands over by hand, outside the game's own
// folders: a browser's download and upload. Only a page has them; natively
// the game reads and writes files beside the save instead.
#pragma once

#include <functional>
#include <string>

namespace eng {

class UserFiles {
public:
    using OpenDone = std::function<void(bool ok, const std::string& text, const std::string& err)>;

    virtual ~UserFiles() = default;
    // Offers `text` as a file named `name` to keep (a download); false with
    // the reason when it cannot.
    virtual bool save(const std::string& name, const std::string& text, std::string& err) = 0;
    // Asks the player for a text file of at most `maxBytes` and hands its text
    // to `done` on the game thread in a later frame; not at all when the
    // player closes the chooser without a file.
    virtual void open(size_t maxBytes, OpenDone done) = 0;
};

}  // namespace eng
