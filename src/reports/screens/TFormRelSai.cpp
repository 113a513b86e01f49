/*
 * Registers the exits listing screen, whose class is defined in the header.
 */
#include "reports/screens/TFormRelSai.h"

#include "ui/ScreenRegistry.h"

TAVRIN_REGISTER_SCREEN(TFormRelSai)
