#pragma once
#include "purchasing/screens/ItemWindow.h"

namespace tavrin {

// Changes the item highlighted on the purchase order screen.
class TFormAltItens : public ItemWindow {
    Q_OBJECT
public:
    explicit TFormAltItens(AppContext &ctx, QWidget *parent = nullptr);
    // The boxes start with the item's values as plain numbers; the product's name and
    // previous cost appear once the product box is left.
    void setItem(int codped, const OrderItem &item);

protected:
    void store(const ItemValues &item) override;

private:
    int codped_ = 0;
    int itemId_ = 0;
};

} // namespace tavrin
