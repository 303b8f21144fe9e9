/*
 * Aims at direnzuobiao1, which Player fills from entry 2 of its enemy list, so this segment needs
 * at least three enemies listed.
 */
#include "JiaoBen/ShanDian1.h"

#include "JiaoBen/Player.h"

eng::LiveInstance<ShanDian1> ShanDian1::_shandian1;

void ShanDian1::onCreate() { _shandian1 = this; }

eng::Vec3 ShanDian1::target() const {
    Player* p = Player::player();
    return p ? p->direnzuobiao1 : eng::Vec3{};
}

const eng::ClassInfo& ShanDian1::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShanDian1>("ShanDian1", {{"LerpPos", &ShanDian1::LerpPos}});
    return info;
}
