/*
 * Narrows the shared movement listing screen to exits; the base class supplies the behaviour.
 */
#pragma once
#include "reports/screens/MovementListScreen.h"

namespace tavrin {

class TFormRelSai : public MovementListScreen {
    Q_OBJECT
public:
    explicit TFormRelSai(AppContext &ctx, QWidget *parent = nullptr)
        : MovementListScreen(ctx, CardMovement::Exits, parent)
    {
    }
};

} // namespace tavrin
