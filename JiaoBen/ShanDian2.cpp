/*
 * Aims at direnzuobiao2, which Player fills from entry 4 of its enemy list, so this segment needs
 * at least five enemies listed.
 */
#include "JiaoBen/ShanDian2.h"

#include "JiaoBen/Player.h"

eng::LiveInstance<ShanDian2> ShanDian2::_shandian2;

void ShanDian2::onCreate() { _shandian2 = this; }

eng::Vec3 ShanDian2::target() const {
    Player* p = Player::player();
    return p ? p->direnzuobiao2 : eng::Vec3{};
}

const eng::ClassInfo& ShanDian2::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShanDian2>("ShanDian2", {{"LerpPos", &ShanDian2::LerpPos}});
    return info;
}
