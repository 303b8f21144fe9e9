/*
 * Picks one button a frame from what is on screen, waits until it has been there for
 * kReactionSeconds, then presses it through the session. The wait is kept in seen_ and seenAt_
 * between calls, so seconds must not run backwards. An offline press is bracketed by two reads of
 * the resource counts, whose difference becomes a summary line.
 */
#include <ostream>

#include "app/Players.h"
#include "JiaoBen/LiXian.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Numbers.h"

namespace app {

namespace {

constexpr const char* kRestartButton = "silebut1";
// The plain collect buttons of the offline window and of its failure window
// (no network): what a player who leaves the game alone presses.
constexpr const char* kOfflineCollect = "Lixianbut";
constexpr const char* kOfflineSmallCollect = "lixianshibaibut";
constexpr const char* kOfflineTracker = "lixian";

struct Resources {
    int32_t coins = 0, kills = 0, gems = 0;
};
// Without a ZidanButton the counts read as zero.
Resources resources() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    return zb ? Resources{zb->jinbishu, zb->shadishu, zb->lvbaoshi} : Resources{};
}

}  // namespace

bool IdlePlayer::afterFrame(Session& session, RunRecord& record, double seconds, std::ostream& err) {
    eng::Engine& e = session.engine();
    const bool dead = record.deathPanelShown();
    // The first match wins: death goes before an offline window, and the start button is the
    // fallback even when absent.
    const std::string wanted = dead                        ? kRestartButton
                               : e.find(kOfflineCollect)      ? kOfflineCollect
                               : e.find(kOfflineSmallCollect) ? kOfflineSmallCollect
                                                              : kStartButton;
    // A button that goes away loses its wait; when it returns, the delay starts over.
    if (!e.find(wanted)) {
        seen_.clear();
        return true;
    }
    if (seen_ != wanted) {
        seen_ = wanted;
        seenAt_ = seconds;
    }
    // A button first seen at 10.0 s is pressed on the first frame at or after 10.5 s.
    if (seconds - seenAt_ < kReactionSeconds) return true;
    // Cleared before the press, so a button still there next frame waits the full delay again.
    seen_.clear();
    const bool offline = wanted == kOfflineCollect || wanted == kOfflineSmallCollect;
    // Must precede the press: 100 coins here and 350 after it report 250.
    const Resources before = resources();
    int32_t away = 0;
    if (eng::GameObject* o = e.find(kOfflineTracker))
        if (LiXian* lx = o->getComponent<LiXian>()) away = lx->a;
    std::string why;
    if (!session.press(wanted, why)) {
        err << kAppName << ": the button " << wanted << " " << why << '\n';
        return false;
    }
    record.afterPress(e, seconds);
    if (offline) {
        const Resources after = resources();
        collected_.push_back(eng::formatInt(away) + " s away" +
                             (wanted == kOfflineSmallCollect ? ", no network: the small reward" : "") + ", " +
                             eng::formatInt(eng::wrapSub(after.coins, before.coins)) + " coins, " +
                             eng::formatInt(eng::wrapSub(after.kills, before.kills)) + " kills, " +
                             eng::formatInt(eng::wrapSub(after.gems, before.gems)) + " gems");
    }
    return true;
}

std::unique_ptr<HeadlessPlayer> makePlayer(PlayerKind kind) {
    if (kind == PlayerKind::Active) return std::make_unique<ActivePlayer>();
    return std::make_unique<IdlePlayer>();
}

}  // namespace app
