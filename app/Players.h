// The players of a headless run (and of a screenshot after some seconds).
// A player only looks at the screen and presses what a person can press
// (Session::press on a named, shown button); it never writes the game's
// state. It tells the run's record after each press, so the record sees
// what the press bought.
//
//   idle    leaves the game alone: collects the offline reward, starts, and
//           restarts after each death (app/IdlePlayer.cpp)
//   active  plays as a person would: the idle player's screens, and once a
//           second the rules in app/ActivePlayer.cpp
//
// Depends on: Session, RunRecord, the game's classes (read only). Offers:
// HeadlessPlayer, IdlePlayer, ActivePlayer, makePlayer.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Series.h"
#include "app/Session.h"

namespace app {

class HeadlessPlayer {
public:
    virtual ~HeadlessPlayer() = default;
    // After each frame (and once before the first); false with a message on
    // `err` when a button the player must press does not take the press.
    virtual bool afterFrame(Session& s, RunRecord& r, double seconds, std::ostream& err) = 0;
    // What the offline windows paid, one line each, for the summary.
    virtual const std::vector<std::string>& collected() const = 0;
    // Lines for the end of the summary.
    virtual void report(std::ostream&) const {}
};

// A player who leaves the game alone: collects what the offline window
// offers, presses 开始游戏 whenever it is shown, and 重新开始 whenever the
// craft has died, each after a moment to see it (a press in the very frame a
// scene is reloaded would come before the new scene has started).
class IdlePlayer : public HeadlessPlayer {
public:
    static constexpr double kReactionSeconds = 0.5;
    bool afterFrame(Session& s, RunRecord& r, double seconds, std::ostream& err) override;
    const std::vector<std::string>& collected() const override { return collected_; }
    // A screen is waiting for its press (the start button, the death panel,
    // an offline window).
    bool busy() const { return !seen_.empty(); }

private:
    std::string seen_;  // the button waiting for its press
    double seenAt_ = 0;
    std::vector<std::string> collected_;
};

// A player who plays: see app/ActivePlayer.cpp for its rules.
class ActivePlayer : public HeadlessPlayer {
public:
    bool afterFrame(Session& s, RunRecord& r, double seconds, std::ostream& err) override;
    const std::vector<std::string>& collected() const override { return screens_.collected(); }
    // Each button it pressed, how often; and each one it wanted and never
    // reached, with what was in the way.
    void report(std::ostream& out) const override;

private:
    struct Reach {
        int wanted = 0, pressed = 0;
        std::string why;  // the last reason it was not pressed
    };
    // Presses `name` when it is shown and nothing covers it; notes it either way.
    bool tap(const std::string& name);
    bool shown(const std::string& name) const;
    // Shown and not covered; else false with the reason in `why`.
    bool reachable(const std::string& name, std::string* why = nullptr) const;
    void think();
    void spendSkillPoints();
    bool shop();
    void buyUpgrades();

    IdlePlayer screens_;
    Session* s_ = nullptr;
    RunRecord* r_ = nullptr;
    double now_ = 0, nextThink_ = 0;
    bool autoBuyOff_ = false;
    double videoAt_ = -1;     // an advert button was pressed then; its card is awaited
    bool videoCard_ = false;  // and the card has come
    double shopAt_ = -1e9;    // the shop was last opened then
    bool bossUp_ = false;     // a boss this player called is on the field
    int bossKillsAtCall_ = 0;
    double bossAt_ = 0;         // when it called the boss
    double fightSeconds_ = 10;  // how long it counts a fight lasts
    std::map<std::string, Reach> reach_;
};

std::unique_ptr<HeadlessPlayer> makePlayer(PlayerKind kind);

}  // namespace app
