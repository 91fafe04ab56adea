#pragma once
// CoinBalance: shows the ledger's coin balance in the TextLabel on its object while the panel
// shows, so a purchase or a sale is seen at once.
#include <string>

#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class TextLabel;

class CoinBalance : public ScriptComponent {
public:
    /// Text before the number.
    std::string prefix = "Coins: ";

    void onEnable() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<CoinBalance>& t);

private:
    void refresh();
    int shown_ = -1;
};

}  // namespace heist
