#pragma once
#include "purchasing/screens/ItemWindow.h"

namespace tavrin {

// Adds one item to the order shown on the purchase order screen.
class TFormInsItens : public ItemWindow {
    Q_OBJECT
public:
    explicit TFormInsItens(AppContext &ctx, QWidget *parent = nullptr);
    void setOrder(int codped) { codped_ = codped; }

protected:
    void store(const ItemValues &item) override;
    void productFound(const Record &product) override;

private:
    int codped_ = 0;
};

} // namespace tavrin
