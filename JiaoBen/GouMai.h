// Every purchase a button makes, one row: what it costs and in what, its cap,
// the guard that must hold first and the handler that buys. The handler and
// the HUD's cue both ask `check`, so a lit card buys and a dim one does not.
#pragma once

#include <cstdint>
#include <span>

class ZidanButton;

namespace goumai {

// What a price is paid in.
enum class Huobi : uint8_t { Jinbi, Baoshi, Shadi, Jinengdian, Wu };  // coins, gems, kills, skill points, nothing

// Why a purchase cannot be made now, in the order it is asked: the guard, the
// price, the cap. `Keyi`: it can.
enum class Yuanyin : uint8_t { Keyi, WeiKai, BuGou, ShangXian };

using Handler = void (ZidanButton::*)();

struct Row {
    Handler handler;
    const char* name;  // the handler's name
    Huobi huobi;
    int32_t (*price)(const ZidanButton&);
    // Coins asked besides (re-creation); nullptr: none.
    int32_t (*alsoCoins)(const ZidanButton&);
    // What must hold before the price is asked; nullptr: nothing.
    bool (*open)(const ZidanButton&);
    // Whether there is nothing left to buy; nullptr: no cap.
    bool (*capped)(const ZidanButton&);
    // The HUD's buttons that buy it and light up while it can (up to three;
    // a row without one has no cue on the HUD).
    const char* buttons[3];
};

std::span<const Row> rows();
const Row* row(Handler h);
Yuanyin check(const ZidanButton& zb, const Row& r);
// `Keyi` for a handler with no row: it is not a purchase.
Yuanyin check(const ZidanButton& zb, Handler h);
inline bool canBuy(const ZidanButton& zb, const Row& r) { return check(zb, r) == Yuanyin::Keyi; }

}  // namespace goumai
