#include "Player.h"

#include "Store.h"

eng::Ref<Player> Player::_player;

Player* Player::player() {
    if (!_player) _player = eng::Engine::current()->findComponent<Player>();
    return _player.get();
}

void Player::onCreate() { _player = this; }

void Player::onStart() {
    eng::Store& s = engine().store();
    playZongHp = s.getInt("playzonghp", 50);
    playHp = s.getInt("playhp", 50);
    playXixue = s.getInt("playxixue", 1);
}

const eng::ClassInfo& Player::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Player>("Player", {});
    return info;
}
