/*
 * Registers the supplier listing screen, whose class is defined in the header.
 */
#include "reports/screens/TFormRelFor.h"

#include "ui/ScreenRegistry.h"

TAVRIN_REGISTER_SCREEN(TFormRelFor)
