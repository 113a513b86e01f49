/*
 * Fixes MovementListScreen to card entries; the constructor argument is all that it adds.
 */
#pragma once
#include "reports/screens/MovementListScreen.h"

namespace tavrin {

class TFormEntrada : public MovementListScreen {
    Q_OBJECT
public:
    explicit TFormEntrada(AppContext &ctx, QWidget *parent = nullptr)
        : MovementListScreen(ctx, CardMovement::Entries, parent)
    {
    }
};

} // namespace tavrin
