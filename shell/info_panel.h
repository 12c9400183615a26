#pragma once
// The information panel at the top of the desktop: who is logged in, how big
// the system is, and the product's logo. It takes no input; it shows what the
// workstation holds whenever it is drawn, and the parts that change a count
// ask for that through the workstation's redraw hook.

#include "tv/view.h"

class Workstation;

class TInfoPanel : public TView {
  public:
    TInfoPanel(const TRect& bounds, const Workstation& workstation);
    void draw() override;

  private:
    const Workstation& ws_;
};
