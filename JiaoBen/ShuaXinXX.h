// The toast spawner on "xinxitanchuang": every short message to the player
// rises from here for two seconds.
#pragma once

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"

class XinXi;

class ShuaXinXX : public eng::Component {
public:
    static eng::LiveInstance<ShuaXinXX> _shuaxinxinxi;
    static ShuaXinXX* shuaxinxinxi() { return _shuaxinxinxi.get(); }

    eng::Template xinxx;  // the toast: an object with XinXi and a Label
    eng::Ref<XinXi> xi;   // the XinXi of the scene object "xinxi"

    // Shows one rising toast with the text.
    void tanchuang(const std::string& text);

    void onCreate() override;
    void onStart() override;
    const eng::ClassInfo& classInfo() const override;
};
