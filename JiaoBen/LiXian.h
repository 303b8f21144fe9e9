// The offline tracker on "lixian": keeps a time stamp in the save while the
// game runs, and when the game scene is made after more than 20 seconds away,
// checks the network and opens the manager's offline window (or, without a
// network, the failure window with its small reward).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

class ZidanButton;

// What a time away of `a` seconds pays, for each way of collecting it.
struct LixianJiangli {
    int32_t jinbi = 0;   // coins
    int32_t shadi = 0;   // kills
    int32_t baoshi = 0;  // green gems
    static LixianJiangli quanbu(int32_t a);   // the full reward
    static LixianJiangli wubei(int32_t a);    // five times it, after a video
    static LixianJiangli xiaoliang(int32_t a);  // the small reward without network
};

class LiXian : public eng::Component {
public:
    // A stamp is Unix seconds after this, so that it fits the save's int.
    static constexpr int64_t kEpoch = 1680000000;
    // The stored stamp when there is none: far ahead, so it never pays.
    static constexpr int32_t kNoStamp = 2000000000;
    static constexpr int64_t kMinAway = 20;   // seconds away that pay nothing
    static constexpr int32_t kMaxAway = 36000;  // ten hours at most

    eng::Ref<ZidanButton> zidanL;
    eng::Ref<eng::Label> tex;   // the offline window's summary
    eng::Ref<eng::Label> tex1;  // the failure window's line
    int32_t a = 0;              // seconds away, capped; 0 until measured
    int64_t tuichuTime = 0;     // the stamp read at creation, then the stamp last written
    int64_t kaishiTime = 0;     // the stamp taken at creation
    int64_t likaiTime = 0;      // the stamp read at creation; the writes leave it be
    float time = 0;             // half-second stamp writes

    // The summary the offline window shows for `a` seconds away.
    static std::string zongjie(int32_t a);

    // Shows the offline window with this summary.
    void gaibian(const std::string& text);
    // Shows the failure window.
    void lianjieshibai();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onQuit() override;
    const eng::ClassInfo& classInfo() const override;

private:
    eng::Routine jiancewangluo();  // the network probe
    int64_t shijianchuo() const;   // the stamp for the clock now
    void xieru();                  // takes and writes the stamp
};
