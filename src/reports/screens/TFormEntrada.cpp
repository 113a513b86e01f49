/*
 * Registers the entries screen, whose class is complete in its header.
 */
#include "reports/screens/TFormEntrada.h"

#include "ui/ScreenRegistry.h"

TAVRIN_REGISTER_SCREEN(TFormEntrada)
