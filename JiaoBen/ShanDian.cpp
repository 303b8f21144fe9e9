/*
 * Registers itself as the live segment that Player lights, and aims at direnzuobiao, which Player
 * sets to its nearest enemy; without a Player it uses a default vector.
 */
#include "JiaoBen/ShanDian.h"

#include "JiaoBen/Player.h"

eng::LiveInstance<ShanDian> ShanDian::_shandian;

void ShanDian::onCreate() { _shandian = this; }

eng::Vec3 ShanDian::target() const {
    Player* p = Player::player();
    return p ? p->direnzuobiao : eng::Vec3{};
}

const eng::ClassInfo& ShanDian::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShanDian>("ShanDian", {{"LerpPos", &ShanDian::LerpPos}});
    return info;
}
