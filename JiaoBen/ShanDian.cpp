#include "JiaoBen/ShanDian.h"

#include "JiaoBen/Player.h"

eng::Ref<ShanDian> ShanDian::_shandian;

ShanDian* ShanDian::shandiandanli() {
    if (!_shandian) _shandian = eng::Engine::current()->findComponent<ShanDian>();
    return _shandian.get();
}

void ShanDian::onCreate() { _shandian = this; }

eng::Vec3 ShanDian::target() const {
    Player* p = Player::player();
    return p ? p->direnzuobiao : eng::Vec3{};
}

const eng::ClassInfo& ShanDian::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShanDian>("ShanDian", {{"LerpPos", &ShanDian::LerpPos}});
    return info;
}
