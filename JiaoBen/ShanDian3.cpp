/*
 * Aims at direnzuobiao3, which Player fills from entry 6 of its enemy list, so this segment needs
 * at least seven enemies listed.
 */
#include "JiaoBen/ShanDian3.h"

#include "JiaoBen/Player.h"

eng::LiveInstance<ShanDian3> ShanDian3::_shandian3;

void ShanDian3::onCreate() { _shandian3 = this; }

eng::Vec3 ShanDian3::target() const {
    Player* p = Player::player();
    return p ? p->direnzuobiao3 : eng::Vec3{};
}

const eng::ClassInfo& ShanDian3::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShanDian3>("ShanDian3", {{"LerpPos", &ShanDian3::LerpPos}});
    return info;
}
